/*
 * Changes the process's user and tells whether it is the superuser.
 */
#include "users.h"

#include <grp.h>
#include <unistd.h>

namespace testing
{

bool becomeSaver()
{
    // setuid comes last, since after it the groups can no longer be changed.
    return ::setgroups(1, &SharedGroup) == 0 && ::setgid(Saver) == 0 && ::setuid(Saver) == 0;
}

bool isSuperuser()
{
    return ::geteuid() == 0;
}

} // namespace testing
