// The program's private temporary file, locked while it is held, and its
// folder.
#pragma once

#include "documentfile.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace vendaro
{

// The program's temporary file, held under an exclusive lock from its
// opening until this object is gone, so that two running copies of the
// program take turns in writing it and reading it back. A symbolic link
// standing at the path is removed, never followed, and a new file is
// readable by its owner alone. Throws FileError("Cannot create file ...")
// when the file cannot be had, write() as writeDocumentFile does.
// Another copy's lock is waited for no longer than privateFileWait(), with
// `whileWaiting` called every few milliseconds meanwhile (to keep the
// windows drawn); then: FileError("Cannot create file ... It is in use by
// another running copy of the program"). A copy that was stopped while it
// held the lock would otherwise keep this one waiting for good.
class PrivateFile
{
public:
    explicit PrivateFile(const QString &path, const std::function<void()> &whileWaiting = {});
    ~PrivateFile();
    PrivateFile(const PrivateFile &) = delete;
    PrivateFile &operator=(const PrivateFile &) = delete;

    void write(QByteArrayView bytes);

private:
    QString m_path;
    qintptr m_lock; // the locked file (POSIX) or the held mutex (Windows)
};

// Writes the private file once, under its lock.
inline void writePrivateFile(const QString &path, QByteArrayView bytes)
{
    PrivateFile(path).write(bytes);
}

// How long PrivateFile waits for the lock of another running copy.
constexpr int privateFileWait()
{
    return 3000; // milliseconds
}

// The folder for the program's temporary file, ending with a path separator:
// the user's own temporary folder on Windows, the per-user runtime folder
// (private, mode 0700) elsewhere. Throws FileError when there is none.
QString temporaryFolder();

} // namespace vendaro
