// What the file units share. The system's own calls live in the units'
// _win.cpp and _posix.cpp halves, one of which the build picks; the texts,
// the rules about zero bytes and the editor's capacity live in
// documentfile.cpp.
#pragma once

#include "documentfile.h"

#include <functional>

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

// ---- The backup a save in place keeps of the earlier text ----------------
//
// Its first line says what it is, then come what it tells of the save and
// the earlier bytes themselves:
//   vendaro2 earlier text of a save in place
//   born <the file's birth time, "-" where the system keeps none>
//   new <size> <fingerprint of the new bytes>
//   earlier <size>
//   file <the path saved, whole, percent-encoded UTF-8>
struct InPlaceBackup {
    QByteArray born;
    qint64 newSize = 0;
    QByteArray newDigest;
    qint64 earlierSize = 0;
    QString file;
};

// The backup's first line, without its line end.
QByteArray inPlaceBackupMagic();

// A fingerprint of the new bytes, to tell later whether the file holds them
// whole.
QByteArray newTextDigest(QByteArrayView bytes);

// The lines before the earlier bytes.
QByteArray inPlaceBackupHeader(const InPlaceBackup &backup);

// Reads the lines of a backup's content into `backup`. The offset of the
// earlier bytes, or -1 when `content` is not a whole backup.
qsizetype readInPlaceBackup(QByteArrayView content, InPlaceBackup &backup);

// The points of a save in place where the tests stop it as a kill would:
// the hook throws, and nothing more of the save runs but the closing of its
// files.
enum class InPlaceStep {
    BackupKept,   // the earlier bytes are synced in the backup, the file untouched
    FileWritten,  // the new bytes were written into the file, whole or in part
    NewTextSynced // the new text is synced, the backup still there
};
void setInPlaceStepHookForTesting(std::function<void(InPlaceStep)> hook);
void reachInPlaceStep(InPlaceStep step);

#ifdef Q_OS_WIN
// Windows has no per-process file-size limit, so the tests set this one to
// make a write fail part-way. No byte is written at or past offset `bytes`
// of any file: a write that reaches it writes what fits, and the next one
// fails with ERROR_DISK_FULL, as on a full disk. Negative: no limit.
void setFileSizeLimitForTesting(qint64 bytes);
#endif

} // namespace vendaro::fileparts
