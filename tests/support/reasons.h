// The system's own reasons in the file error texts, as the tests expect
// them: the words of the C library on POSIX systems, and on Windows the
// text that FormatMessageW gives for the error code the system reports in
// that case (Wine's texts differ from Windows' own, so they are never
// written into a test).
#pragma once

#include <QString>

namespace testing
{

struct Reason {
    const char *posix;     // strerror's text
    unsigned long windows; // the Windows error code
};

// A file that is not there, in a folder that is.
inline constexpr Reason MissingFile{"No such file or directory", 2 /* ERROR_FILE_NOT_FOUND */};
// A file in a folder that is not there.
inline constexpr Reason MissingFolder{"No such file or directory", 3 /* ERROR_PATH_NOT_FOUND */};
// A file where a folder on the way was named.
inline constexpr Reason FileOnTheWay{"Not a directory", 3 /* ERROR_PATH_NOT_FOUND */};
// A folder where a file was named.
inline constexpr Reason IsFolder{"Is a directory", 5 /* ERROR_ACCESS_DENIED */};
// Not the user's to write, or marked read-only, hidden or system.
inline constexpr Reason Denied{"Permission denied", 5 /* ERROR_ACCESS_DENIED */};
// Held open by another program (Windows only).
inline constexpr Reason InUse{"Device or resource busy", 32 /* ERROR_SHARING_VIOLATION */};

// The reason as the program shows it, without the final stop.
QString reason(const Reason &which);

} // namespace testing
