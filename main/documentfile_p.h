// What the file units share. The system's own calls live in the units'
// _win.cpp and _posix.cpp halves, one of which the build picks; the texts,
// the rules about zero bytes and the editor's capacity live in
// documentfile.cpp.
#pragma once

#include "documentfile.h"

namespace vendaro::fileparts
{

// The system's text for an error, without trailing blanks, line ends and
// full stops.
QString trimReason(QString text);

// "It is a device or another special file, not a file"
QString notAFileReason();
// "The file contains NUL characters, so it is not a single-byte text file"
QString nulCharacterReason();

// "It is in use by another running copy of the program"
QString inUseReason();

// "The file system gave fewer bytes than the file holds"
QString shortReadReason();

// "A save of this file was interrupted and its earlier text cannot be put
// back: <reason>"
QString interruptedSaveReason(const QString &reason);

// FileError("Text exceeds memo capacity")
FileError capacityError();

// Whether the bytes read so far, of which the last `fresh` were just read,
// show a zero byte in a file that cannot be UTF-16 (it has no byte-order
// mark): such a file is refused at once, without reading the rest.
bool zeroRefusesFile(QByteArrayView readSoFar, qsizetype fresh);

// The whole file as it is, read by the system's own calls. Refused (with
// FileError) when it cannot be read, when it is no regular file (before
// anything is read from it), when the editor could not hold its size, and as
// soon as zeroRefusesFile says so.
QByteArray readFileBytes(const QString &path);

#ifdef Q_OS_WIN
// Windows has no per-process file-size limit, so the tests set this one to
// make a write fail part-way. No byte is written at or past offset `bytes`
// of any file: a write that reaches it writes what fits, and the next one
// fails with ERROR_DISK_FULL, as on a full disk. Negative: no limit.
void setFileSizeLimitForTesting(qint64 bytes);
#endif

} // namespace vendaro::fileparts
