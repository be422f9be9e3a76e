// What a new file keeps of the earlier one it replaces, as Windows keeps it.
#include "fileowner.h"

namespace vendaro::fileparts
{

bool hasOneName(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(file, &info) && info.nNumberOfLinks == 1;
}

bool putInPlace(const QString &temporary, const QString &target, bool exists)
{
    // ReplaceFileW keeps the earlier file's attributes and access rights.
    return (exists && ReplaceFileW(wide(target), wide(temporary), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
           MoveFileExW(wide(temporary), wide(target),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

} // namespace vendaro::fileparts
