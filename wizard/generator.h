// The answers of the wizard and the lines of autorun.inf made from them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace vendaro
{

// What a command does; the value is the index of the chosen radio item.
enum class LaunchKind { NoAction = -1, RunProgram = 0, ShowPage = 1, ShowMessage = 2 };

// Texts are single-line Windows-1250 bytes, each may be empty.
struct WizardAnswers {
    LaunchKind launchKind = LaunchKind::NoAction;
    QByteArray launchTarget;
    QByteArray iconFile;
    QByteArray actionText;
    QByteArray mediumLabel;
    bool customEntry = false;
    QByteArray customName;
    LaunchKind customKind = LaunchKind::NoAction;
    QByteArray customTarget;
};

// The lines, without line ends, in the order of the file. Values go in
// exactly as typed: nothing is trimmed, quoted, escaped or checked, except
// a page's target, which pageCommand writes.
QList<QByteArray> buildInfLines(const WizardAnswers &answers);

// The command line that opens a page or file: cmd.exe /c "start <target>"
// as typed where start opens exactly the target that way (one word without
// any of &|<>^()@"). Otherwise the target, its outer blanks dropped, is
// quoted behind an empty window title: cmd.exe /c "start "" "<target>"";
// and a target holding a quote of its own, which no file name or web
// address holds, has every one of those characters escaped with "^", so
// that the interpreter runs nothing but start.
QByteArray pageCommand(const QByteArray &target);

// The document the wizard's Finish makes: every line ended with CR LF.
QByteArray buildInfText(const WizardAnswers &answers);

} // namespace vendaro
