// Reading and writing document files, with the error texts the user sees.
// The private temporary file is in privatefile.h, the memory left in
// memoryleft.h.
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

// Reads the whole file and returns its bytes as they are, line ends
// included (documentToEditor makes them one kind). Throws
// FileError("Cannot open file ...") when it cannot be read.
// Only a regular file is read: a named pipe, a device or a socket is refused
// at once, without waiting on it ("... It is a device or another special
// file, not a file"). A file the editor could not hold in the memory the
// system can give is refused before it is read, from its size, and again
// once its line ends are counted: FileError("Text exceeds memo capacity").
// A file without zero bytes is taken byte for byte; no byte-order mark is
// recognised. A file holding zero bytes is converted when it is UTF-16 with a
// byte-order mark (FF FE or FE FF) and an even length whose every character
// fits Windows-1250 (so no U+0000 and no surrogate); the mark is dropped. A
// UTF-16 file with a character the code page lacks is refused: "... The file
// is UTF-16 text with characters that Windows-1250 cannot store". Any other
// is refused: "... The file contains NUL characters, so it is not a
// single-byte text file".
QByteArray readDocumentFile(const QString &path);

// Writes the bytes exactly as they stand, keeping the earlier file's
// identity: its owner, group, mode, hard links and, where the system has
// them, extended attributes and access lists. Where a new file written
// beside the target can take all of that, it replaces the target only when
// written in full. Where it cannot (another owner, more than one hard link,
// a folder that cannot take a new file, no room for a second copy), the
// file itself is written: its earlier bytes are kept in memory and written
// back should the write fail. (On Windows the new file takes the earlier
// one's attributes and access rights through ReplaceFileW; hard links, a
// folder that takes no new file and a full disk make the write go in place.)
// The path is followed as the system follows it when the file is opened:
// ".." leads to the parent of the folder reached so far, after any link, so
// that Save writes the file Open read. A symbolic link on the way is followed
// as Linux lets this user follow it where its rule for shared folders is on:
// a link in a folder that is sticky and writable by everyone is followed only
// when it belongs to this user or to the folder's owner. A link in the
// file's own place is followed, in any folder, only when it belongs to this
// user or to the superuser. Another is refused, "Cannot create file ...
// Permission denied", and nothing is written. A link followed stays a link;
// the file it names is written. Every folder on the way is held open and the
// new file is made and renamed within the last one, so that a link put in a
// place after it was looked at is never followed.
// Throws FileError("Cannot create file ...") when the target cannot be
// written (nothing is written then) and FileError("Stream write error") when
// the write fails part-way (the earlier content is intact or put back), a
// write beyond the process's file-size limit among them: that limit's signal
// does not end the program.
// Elsewhere than on Windows both ways of writing are our own: QSaveFile
// always puts a new file in the old one's place, which loses its owner,
// group and hard links, and it makes its files by path.
void writeDocumentFile(const QString &path, QByteArrayView bytes);

// ---- Editor capacity ------------------------------------------------------------

// "Text exceeds memo capacity": the error of an editor that cannot take a text.
QString memoCapacityText();

// Whether the editor, holding `held` characters, can take `characters`
// characters more, line breaks included, which add `lines` lines, the
// longest of them `longestLine` characters long, within the memory the
// system can give and within a time the user waits for. A paste costs more
// than the same text opened: the pasted text is made a document of its own
// before the editor takes it. A line costs the editor more for every
// character it holds, both in memory and in the time to lay it out, so a
// line longer than maxLineLength() is refused whatever the memory.
bool editorCanHold(qint64 characters, qint64 lines, qint64 longestLine, qint64 held = 0,
                   bool pasted = false);

// The longest line, in characters, the editor is given.
qint64 maxLineLength();

} // namespace vendaro
