/*
 * Helpers that let a test set up files and look at them without the program's own file code.
 * Reading failures come back as a marker text, while putBytes and usePrivateRuntimeFolder report
 * theirs to Qt Test.
 */
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace testing
{

QByteArray rawBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed check returns from this function only; the calling test is marked as failed but
    // runs on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool hardLink(const QString &existing, const QString &name)
{
#ifdef Q_OS_WIN
    // QFile::link makes a shortcut on Windows, not a second name.
    const QString from = QDir::toNativeSeparators(existing);
    const QString to = QDir::toNativeSeparators(name);
    // CreateHardLinkW takes the new name first, link() the existing one.
    return CreateHardLinkW(reinterpret_cast<const wchar_t *>(to.utf16()),
                           reinterpret_cast<const wchar_t *>(from.utf16()), nullptr);
#else
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(name).constData()) ==
           0;
#endif
}

QStringList folderEntries(const QString &folder)
{
    // QDir::System also lists links that lead nowhere, which would otherwise be left out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QString nativeAbsolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void usePrivateRuntimeFolder(const QString &folder)
{
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
#ifdef Q_OS_WIN
    // GetTempPathA gives the first of TMP and TEMP that is set; the C
    // library passes the change on to the process's environment.
    qputenv("TMP", QDir::toNativeSeparators(folder).toLocal8Bit());
    qputenv("TEMP", QDir::toNativeSeparators(folder).toLocal8Bit());
#else
    // The variable stays set for the rest of the process, so later tests see this folder too.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
#endif
}

} // namespace testing
