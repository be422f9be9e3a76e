// Reading and writing document files, with the error texts the user sees.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <exception>

namespace vendaro
{

// A failure of a file command. message() is the text for the error box,
// without the final full stop the box adds.
class FileError : public std::exception
{
public:
    explicit FileError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The system's text for an errno value (or a Windows error code on Windows),
// with trailing blanks, line ends and full stops removed.
QString systemReason(int error);

// "Cannot open file \"<full path>\". <reason>"
QString cannotOpenText(const QString &path, const QString &reason);
// "Cannot create file \"<full path>\". <reason>"
QString cannotCreateText(const QString &path, const QString &reason);
// "Stream write error"
QString streamWriteErrorText();

// Reads the whole file and returns its bytes with line ends normalised to
// CR LF. Throws FileError("Cannot open file ...") when it cannot be read.
// A file without zero bytes is taken byte for byte; no byte-order mark is
// recognised. A file holding zero bytes is converted when it is UTF-16 with a
// byte-order mark (FF FE or FE FF) and an even length whose every character
// fits Windows-1250 (so no U+0000 and no surrogate); the mark is dropped. Any
// other is refused: "... The file holds zero bytes, so it is not a
// single-byte text file".
QByteArray readDocumentFile(const QString &path);

// Writes the bytes exactly as they stand. The new content goes to a
// temporary file beside the target and replaces it only when written in full;
// the earlier file's permissions are kept. A symbolic link at the path is
// followed: the file it names is replaced, the link stays.
// Throws FileError("Cannot create file ...") when the target cannot be
// written (nothing is written then) and FileError("Stream write error") when
// the write fails part-way (the earlier file stays intact).
void writeDocumentFile(const QString &path, QByteArrayView bytes);

// Like writeDocumentFile, for the program's own temporary file: a symbolic
// link standing at the path is removed, never followed, and a new file is
// readable by its owner alone.
void writePrivateFile(const QString &path, QByteArrayView bytes);

// The folder for the program's temporary file, ending with a path separator:
// the user's own temporary folder on Windows, the per-user runtime folder
// (private, mode 0700) elsewhere. Throws FileError when there is none.
QString temporaryFolder();

} // namespace vendaro
