// What a file that takes the place of an earlier one keeps of it: owner,
// group, mode, extended attributes and access lists, and the hard links that
// only a write in place keeps.
#pragma once

#include "filelinks.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace vendaro::fileparts
{

#ifdef Q_OS_WIN

// Whether the open file has one name only: one with more is written in
// place, so that every name shows the new text.
bool hasOneName(HANDLE file);

// Moves the new file `temporary` to `target`. Over an earlier file
// (`exists`) ReplaceFileW keeps that one's attributes and access rights;
// where it cannot, the new file simply takes the name. False, with the
// system's error set, when neither can.
bool putInPlace(const QString &temporary, const QString &target, bool exists);

#else

// Whether a new file put in the place of the existing one `st` can keep its
// identity, as far as can be told before making it (the folder is asked for
// its write right when the file is made).
bool canReplace(int folder, const struct stat &st, qsizetype size);

// Gives the new file `fd` the owner, group, extended attributes (the access
// lists among them) and mode of the earlier file `earlier` at `place`. False
// when it cannot take one of them.
bool takeIdentity(const Place &place, int fd, const struct stat &earlier);

#endif

} // namespace vendaro::fileparts
