/*
 * Tells a suite about its surroundings: the corpus folder, the environment and Wine.
 */
#include "support/suite.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

extern const char VENDARO_CORPUS_DIR[]; // from CMake

namespace testing
{

QDir corpusFolder()
{
    return QDir(QString::fromUtf8(VENDARO_CORPUS_DIR));
}

QString corpusMissing(const QString &name)
{
    const QDir folder = corpusFolder();
    const QString path = name.isEmpty() ? folder.absolutePath() : folder.absoluteFilePath(name);
    // Without a name the folder itself must exist, otherwise the entry in it.
    if (name.isEmpty() ? folder.exists() : folder.exists(name))
        return QString();
    return QStringLiteral("The real-world autorun.inf files are missing: no %1").arg(path);
}

bool slowCaseRunsApart()
{
    // Only being set counts: even an empty value or 0 gives true.
    return qEnvironmentVariableIsSet("VENDARO_SLOW_APART");
}

bool runningUnderWine()
{
#ifdef Q_OS_WIN
    // Takes no reference to the library, so there is nothing to free.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace testing
