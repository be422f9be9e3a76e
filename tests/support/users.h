// The users of the tests where files of other users are made and saved
// (POSIX systems; the superuser gives the files away).
#pragma once

#include <sys/types.h>

namespace testing
{

// Another user and group for files made by the superuser, and the user who
// saves them, a member of that group.
constexpr uid_t OtherUser = 4343;
constexpr uid_t Saver = 4242;
constexpr gid_t SharedGroup = 4444;

// Makes this (child) process the saver, in the shared group.
bool becomeSaver();

bool isSuperuser();

} // namespace testing
