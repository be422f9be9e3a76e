// What the program answers on the command line without opening a window:
// its help and version, and the two jobs "check" and "create", which need
// no display and run on the core library alone.
#pragma once

#include "cli/console.h"
#include "wizard/generator.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vendaro
{

// Whether the command line (its first entry the program) asks for a job
// ("check" or "create" as its first argument), the help or the version, or
// is a usage error: all answered without a window.
bool answeredWithoutWindows(const QStringList &arguments);

// Status of a command line the program cannot take (an unknown option or
// command), for the program and both jobs alike.
constexpr int UsageStatus = 2;

// Why the program cannot take the command line: an option neither its own
// nor Qt's, or a first word that is a job's name in other letters or
// "help"/"version" without dashes; "" when it can.
QString usageError(const QStringList &arguments);

// Answers such a command line; returns the exit status.
//   check:  0 nothing to fix, 1 findings that stop the file working, 2 the
//           file cannot be read (or the command line is wrong);
//   create: 0 written, 1 a value refused, 2 the file cannot be written
//           (or the command line is wrong);
//   help, version: 0; a usage error: 2.
// `rawArguments`, where given, are the arguments as the system's bytes, by
// which check still reaches a path that is no text in the system's encoding.
int runWithoutWindows(const QStringList &arguments, const JobStreams &streams,
                      const QList<QByteArray> &rawArguments = {});

// The program's options: -h/--help and -v/--version, described in Slovak.
QList<QCommandLineOption> programOptions();

// "vendaro2 --help", "vendaro2 check --help", "vendaro2 create --help".
QString programHelpText();
QString checkHelpText();
QString createHelpText();

// The parser's complaint about a command line, in Slovak.
QString commandLineError(const QCommandLineParser &parser);

// The wizard's answers from the options of "create" (without the program
// and the job), or the reason for refusing them, which names the field.
struct CreateRequest {
    WizardAnswers answers;
    QString output; // "" or "-": standard output
    bool help = false;
    QString refusal;
    bool usage = false; // the refusal is of the command line, not of a value
};
CreateRequest parseCreate(const QStringList &options);

} // namespace vendaro
