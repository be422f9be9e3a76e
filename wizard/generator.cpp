#include "generator.h"

namespace vendaro
{

namespace
{

// The command line for a launch kind, behind the key's "="; none for NoAction.
bool appendCommand(QList<QByteArray> &lines, QByteArray line, LaunchKind kind,
                   const QByteArray &target)
{
    switch (kind) {
    case LaunchKind::RunProgram:
        line += target;
        break;
    case LaunchKind::ShowPage:
        line += "cmd.exe /c \"start " + target + '"';
        break;
    case LaunchKind::ShowMessage:
        line += "msg * " + target;
        break;
    case LaunchKind::NoAction:
    default:
        return false;
    }
    lines.append(line);
    return true;
}

} // namespace

QList<QByteArray> buildInfLines(const WizardAnswers &answers)
{
    QList<QByteArray> lines;
    lines.append("[autorun]");
    appendCommand(lines, "Open=", answers.launchKind, answers.launchTarget);
    lines.append("Icon=" + answers.iconFile);
    lines.append("Action=" + answers.actionText);
    lines.append("Label=" + answers.mediumLabel);
    if (answers.customEntry) {
        lines.append("Shell\\Option1=" + answers.customName);
        appendCommand(lines, "Shell\\Option1\\Command=", answers.customKind, answers.customTarget);
    }
    return lines;
}

QByteArray buildInfText(const WizardAnswers &answers)
{
    QByteArray text;
    for (const QByteArray &line : buildInfLines(answers))
        text += line + "\r\n";
    return text;
}

} // namespace vendaro
