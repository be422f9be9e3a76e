#include "support/suite.h"

namespace testing
{

QDir corpusFolder()
{
    return QDir(QStringLiteral(VENDARO_CORPUS_DIR));
}

QString corpusMissing(const QString &name)
{
    const QDir folder = corpusFolder();
    const QString path = name.isEmpty() ? folder.absolutePath() : folder.absoluteFilePath(name);
    if (name.isEmpty() ? folder.exists() : folder.exists(name))
        return QString();
    return QStringLiteral("The real-world autorun.inf files are missing: no %1").arg(path);
}

bool slowCaseRunsApart()
{
    return qEnvironmentVariableIsSet("VENDARO_SLOW_APART");
}

} // namespace testing
