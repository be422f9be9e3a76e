// The memory left, as Windows reports it.
#include "memoryleft.h"

#include <algorithm>
#include <limits>

#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>

namespace vendaro
{

qint64 availableMemory()
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return std::numeric_limits<qint64>::max();
    // A 32-bit process has less address space left than the system has memory.
    const DWORDLONG least = std::min(status.ullAvailPhys, status.ullAvailVirtual);
    return qint64(std::min<DWORDLONG>(least, DWORDLONG(std::numeric_limits<qint64>::max())));
}

} // namespace vendaro
