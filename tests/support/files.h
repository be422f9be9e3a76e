// Files as the tests see them: their raw bytes, the entries of a folder,
// and a runtime folder of the test's own.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testing
{

// A file's bytes, or "<unreadable>" when it cannot be read.
QByteArray rawBytes(const QString &path);

// Writes `bytes` as the whole file; a failure fails the running test.
void putBytes(const QString &path, const QByteArray &bytes);

// Gives the file `existing` the second name `name` (a hard link); false
// when the system refuses.
bool hardLink(const QString &existing, const QString &name);

// Every entry of a folder, hidden ones included, by name.
QStringList folderEntries(const QString &folder);

// The path as the error texts give it: absolute, with the system's
// separators.
QString nativeAbsolute(const QString &path);

// Makes `folder` (made if missing) the folder where the Edit command puts
// its temporary file: the user's private runtime folder, or on Windows the
// folder for temporary files.
void usePrivateRuntimeFolder(const QString &folder);

} // namespace testing
