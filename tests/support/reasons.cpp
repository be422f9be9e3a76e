#include "support/reasons.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace testing
{

QString reason(const Reason &which)
{
#ifdef Q_OS_WIN
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(which.windows), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = QString::fromWCharArray(buffer, int(length));
    LocalFree(buffer);
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == u'.'))
        text.chop(1);
    return text;
#else
    return QString::fromLatin1(which.posix);
#endif
}

} // namespace testing
