#include "support/reasons.h"

#include "main/documentfile.h"

namespace testing
{

QString reason(const Reason &which)
{
#ifdef Q_OS_WIN
    // Wine's texts differ from Windows' own: the program's reading of the
    // code is the expectation (checked in tst_documentfile).
    return vendaro::systemReason(int(which.windows));
#else
    return QString::fromLatin1(which.posix);
#endif
}

} // namespace testing
