/*
 * Runs work under a file-size limit, set in this process on Windows and by inChild elsewhere.
 */
#include "support/sizelimit.h"

#include "main/documentfile.h"

#ifdef Q_OS_WIN
#include "main/documentfile_p.h"
#else
#include "support/child.h"
#endif

namespace testing
{

QStringList underFileSizeLimit(qint64 bytes, const std::function<QStringList()> &work)
{
#ifdef Q_OS_WIN
    struct Limit {
        explicit Limit(qint64 bytes) { vendaro::fileparts::setFileSizeLimitForTesting(bytes); }
        // Runs after a throw too, so the limit does not outlast this call.
        ~Limit() { vendaro::fileparts::setFileSizeLimitForTesting(-1); }
    } limit(bytes);
    QStringList report;
    try {
        report = work();
    } catch (const vendaro::FileError &error) {
        // The throw left report empty, so the message is its only line.
        report << error.message();
    }
    return report;
#else
    return inChild(bytes, work);
#endif
}

} // namespace testing
