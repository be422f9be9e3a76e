// The program's private temporary file: locked while held, never written
// through a link, in a folder of the user's own.
#include "main/documentfile.h"
#include "main/privatefile.h"
#include "support/files.h"
#include "support/foldersuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#ifndef Q_OS_WIN
#include "support/child.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vendaro;
using namespace testing;

class TestPrivateFile : public FolderSuite
{
    Q_OBJECT

private slots:
    void privateFileStaysLockedUntilReleased();
    void privateFileReplacesLink_data();
    void privateFileReplacesLink();
    void temporaryFolderIsPrivate();
};

// While one copy of the program holds its temporary file, another finds it
// locked, from the write until the file is let go.
void TestPrivateFile::privateFileStaysLockedUntilReleased()
{
#ifdef Q_OS_WIN
    QSKIP("flock and fork are POSIX; on Windows a named mutex takes the lock's place");
#else
    const QString file = path("autorun.ini");
    const auto lockedElsewhere = [&] {
        return inChild([&] {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return QStringList{"<no file>"};
            const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            return QStringList{locked ? "locked" : "free"};
        });
    };
    {
        PrivateFile held(file);
        QCOMPARE(lockedElsewhere(), QStringList{"locked"});
        held.write("[autorun]\r\nLabel=first\r\n");
        QCOMPARE(rawBytes(file), QByteArray("[autorun]\r\nLabel=first\r\n"));
        QCOMPARE(lockedElsewhere(), QStringList{"locked"});
    }
    QCOMPARE(lockedElsewhere(), QStringList{"free"});
    // Written again, shorter: nothing of the earlier text stays behind.
    writePrivateFile(file, "[x]\r\n");
    QCOMPARE(rawBytes(file), QByteArray("[x]\r\n"));
    QCOMPARE(lockedElsewhere(), QStringList{"free"});

#endif
}

void TestPrivateFile::privateFileReplacesLink_data()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, and symbolic links need a privilege there");
#endif
    QTest::addColumn<QString>("linkTarget");
    QTest::newRow("link to a file") << "victim";
    QTest::newRow("link to nothing") << "absent";
    QTest::newRow("link to a folder") << "folder";
}

// Someone else's link at the private file's path must never lead the write
// elsewhere.
void TestPrivateFile::privateFileReplacesLink()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, and symbolic links need a privilege there");
#else
    QFETCH(QString, linkTarget);
    putBytes(path("victim"), "victim's");
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QVERIFY(QFile::link(path(linkTarget), path("autorun.ini")));
    writePrivateFile(path("autorun.ini"), "[autorun]\r\n");
    const QFileInfo written(path("autorun.ini"));
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QCOMPARE(rawBytes(path("autorun.ini")), QByteArray("[autorun]\r\n"));
    QCOMPARE(rawBytes(path("victim")), QByteArray("victim's"));
    QVERIFY(!QFileInfo::exists(path("absent")));
    QVERIFY(folderEntries(path("folder")).isEmpty());

#endif
}

void TestPrivateFile::temporaryFolderIsPrivate()
{
#ifdef Q_OS_WIN
    // The user's own folder for temporary files, as GetTempPathA names it
    // from TMP, ending with a separator.
    const QByteArray previous = qgetenv("TMP");
    qputenv("TMP", QDir::toNativeSeparators(m_dir->path()).toLocal8Bit());
    const QString folder = temporaryFolder();
    qputenv("TMP", previous);
    QCOMPARE(folder, QDir::toNativeSeparators(m_dir->path()) + u'\\');
#else
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    const QString folder = temporaryFolder();
    if (previous.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previous);
    QCOMPARE(folder, m_dir->path() + u'/');

    const QString current = temporaryFolder();
    QVERIFY(current.endsWith(u'/'));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(current).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_mode & 077, mode_t(0)); // no rights for others
    QCOMPARE(st.st_uid, ::geteuid());
#endif
}

QTEST_GUILESS_MAIN(TestPrivateFile)
#include "tst_privatefile.moc"
