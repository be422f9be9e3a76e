// "vendaro2 check": reads an autorun.inf as the Edit command reads it (the
// same file reading, code page and INI reader) and says, finding by
// finding, what Windows will do with it and what to change.
#pragma once

#include "cli/medium.h"

#include <QList>
#include <QString>

namespace vendaro
{

enum class Severity {
    Error,   // the line, or the whole file, will not work
    Warning, // works in part, or not everywhere
    Note     // worth knowing; nothing is wrong for certain
};

struct Finding {
    Severity severity = Severity::Note;
    QString key;         // the key as written, or "[autorun]", or the file's name
    QString windowsDoes; // what Windows will do
    QString change;      // what to change
};

struct CheckResult {
    enum Status { Fine = 0, Faults = 1, Unreadable = 2 };
    Status status = Fine;
    QString file;      // the file read
    QString readError; // Open's error text when it cannot be read
    QList<Finding> findings;
};

// `path` is an autorun.inf, or a folder (the medium's root) holding one in
// any letter case. Its medium is asked of the system.
CheckResult checkMedium(const QString &path);

// The same with the medium's place given.
CheckResult checkMedium(const QString &path, const MediumPlace &place);

// The finding as one line: severity, key, what Windows will do, what to change.
QString findingLine(const Finding &finding);

// The whole report: a line naming the file, one line per finding and a closing
// count; or Open's error text with its full stop.
QString checkReport(const CheckResult &result);

} // namespace vendaro
