// Which symbolic links a save follows and where a path leads it: the file
// Open read, never a place another user's link points to.
#include "main/documentfile.h"
#include "support/files.h"
#include "support/foldersuite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "support/child.h"
#include "support/users.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace vendaro;
using namespace testing;

class TestFileLinks : public FolderSuite
{
    Q_OBJECT

private slots:
    void documentLinkIsFollowed();
    void linkOfAnotherUserInASharedFolder_data();
    void linkOfAnotherUserInASharedFolder();
    void saveWritesTheFileOpenRead_data();
    void saveWritesTheFileOpenRead();
    void linkPlantedDuringSavesNeverLeadsThem();
};

void TestFileLinks::linkOfAnotherUserInASharedFolder_data()
{
#ifdef Q_OS_WIN
    QSKIP("Sticky shared folders and links of other users are POSIX");
#else
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("folderOwner"); // -1: the test's user
    QTest::addColumn<int>("linkOwner");
    QTest::addColumn<QString>("linkTo"); // "file", "folder" (on the way) or "nothing"
    QTest::addColumn<bool>("followed");
    const int other = int(OtherUser);
    QTest::newRow("another user's link in a sticky shared folder")
        << 01777 << 0 << other << "file" << false;
    QTest::newRow("another user's link to a folder on the way")
        << 01777 << 0 << other << "folder" << false;
    QTest::newRow("another user's link to a file yet to be made")
        << 01777 << 0 << other << "nothing" << false;
    // The link in the file's own place is followed only when it is this
    // user's or the superuser's, in any folder: a folder's owner could
    // otherwise put a link in the place of the file the document came from.
    QTest::newRow("the folder owner's link") << 01777 << other << other << "file" << false;
    QTest::newRow("the folder owner's link to a folder on the way")
        << 01777 << other << other << "folder" << true;
    QTest::newRow("own link in a sticky shared folder") << 01777 << -1 << -1 << "file" << true;
    QTest::newRow("another user's link in a folder that is not sticky")
        << 0777 << 0 << other << "file" << false;
    QTest::newRow("another user's link to a folder on the way, folder not sticky")
        << 0777 << 0 << other << "folder" << true;
    QTest::newRow("another user's link in a sticky folder only its owner writes")
        << 01755 << 0 << other << "file" << false;
    QTest::newRow("another user's link to a folder on the way, sticky, only its owner writes")
        << 01755 << 0 << other << "folder" << true;
    QTest::newRow("the file swapped for a link by the owner of its folder")
        << 0755 << other << other << "file" << false;
    QTest::newRow("the superuser's link in another user's folder")
        << 0755 << other << 0 << "file" << true;

#endif
}

// A link in a folder like /tmp is followed only where the system's rule for
// shared folders lets this user follow it, and a link in the file's own place
// only when this user or the superuser made it; another user's link could
// otherwise lead the save into any file the saver may write.
void TestFileLinks::linkOfAnotherUserInASharedFolder()
{
#ifdef Q_OS_WIN
    QSKIP("Sticky shared folders and links of other users are POSIX");
#else
    QFETCH(int, folderMode);
    QFETCH(int, folderOwner);
    QFETCH(int, linkOwner);
    QFETCH(QString, linkTo);
    QFETCH(bool, followed);
    const uid_t me = ::geteuid();
    const uid_t folderUid = folderOwner < 0 ? me : uid_t(folderOwner);
    const uid_t linkUid = linkOwner < 0 ? me : uid_t(linkOwner);
    if ((folderUid != me || linkUid != me) && !isSuperuser())
        QSKIP("Giving a link or a folder to another user needs the superuser");

    // The victim's files: a private file and a folder.
    QVERIFY(QDir().mkpath(path("victim/folder")));
    putBytes(path("victim/file.inf"), "victim's");
    QVERIFY(::chmod(QFile::encodeName(path("victim/file.inf")).constData(), 0600) == 0);
    const QString shared = path("shared");
    QVERIFY(QDir().mkdir(shared));
    const QString linkName = shared + (linkTo == u"folder" ? "/sub" : "/Autorun.inf");
    const QString target = linkTo == u"file"     ? path("victim/file.inf")
                           : linkTo == u"folder" ? path("victim/folder")
                                                 : path("victim/new.inf");
    QVERIFY(QFile::link(target, linkName));
    const QString saved = linkTo == u"folder" ? shared + "/sub/Autorun.inf" : linkName;
    QCOMPARE(::lchown(QFile::encodeName(linkName).constData(), linkUid, gid_t(-1)), 0);
    QCOMPARE(::chown(QFile::encodeName(shared).constData(), folderUid, gid_t(-1)), 0);
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), mode_t(folderMode)), 0);

    QString message;
    try {
        writeDocumentFile(saved, "[autorun]\r\n");
    } catch (const FileError &error) {
        message = error.message();
    }
    QVERIFY(QFileInfo(linkName).isSymLink()); // the link stays either way
    if (followed) {
        QCOMPARE(message, QString());
        QCOMPARE(rawBytes(saved), QByteArray("[autorun]\r\n"));
        return;
    }
    QCOMPARE(
        message,
        QStringLiteral("Cannot create file \"%1\". Permission denied").arg(nativeAbsolute(saved)));
    QCOMPARE(rawBytes(path("victim/file.inf")), QByteArray("victim's"));
    QCOMPARE(folderEntries(path("victim")), (QStringList{"file.inf", "folder"}));
    QCOMPARE(folderEntries(path("victim/folder")), QStringList());
    QCOMPARE(folderEntries(shared), QStringList{QFileInfo(linkName).fileName()});

#endif
}

void TestFileLinks::saveWritesTheFileOpenRead_data()
{
    // Links made in the test's folder, each "name=target" ("@" before the
    // target: the test's folder, an absolute path); the path saved, relative
    // to the test's folder; the file it names, as the system finds it.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("fromCurrentFolder"); // the path given relative to it
#ifdef Q_OS_WIN
    // Windows takes ".." away by text before it follows a link: the file
    // beside the link.
    const QString named = QStringLiteral("autorun.inf");
#else
    const QString named = QStringLiteral("target/autorun.inf");
#endif
    QTest::newRow("'..' after a link to a folder")
        << QStringList{"link=@target/sub"} << "link/../autorun.inf" << named << false;
    QTest::newRow("'..' after a relative link")
        << QStringList{"link=target/sub"} << "link/../autorun.inf" << named << false;
    QTest::newRow("'..' after a chain of links")
        << QStringList{"link=chain", "chain=target/deeper/../sub"} << "link/../autorun.inf" << named
        << false;
    QTest::newRow("'..' after a link, from the current folder")
        << QStringList{"link=target/sub"} << "link/../autorun.inf" << named << true;
#ifndef Q_OS_WIN
    QTest::newRow("'..' twice after a link two folders down")
        << QStringList{"link=target/sub/deep"} << "link/../../autorun.inf"
        << "target/autorun.inf" << false;
    QTest::newRow("a relative link inside the target, then '..'")
        << QStringList{"link=target/sub/up", "target/sub/up=../sub/deep"}
        << "link/../../autorun.inf"
        << "target/autorun.inf" << false;
    QTest::newRow("a link to the file after '..'")
        << QStringList{"link=target/sub", "target/named.inf=autorun.inf"} << "link/../named.inf"
        << "target/autorun.inf" << false;
#endif
}

// Open lets the system follow the path; Save must write the very file Open
// read, not one that another reading of ".." would name.
void TestFileLinks::saveWritesTheFileOpenRead()
{
    QFETCH(QStringList, links);
    QFETCH(QString, saved);
    QFETCH(QString, file);
    QFETCH(bool, fromCurrentFolder);
    QVERIFY(QDir().mkpath(path("target/sub/deep")));
    QVERIFY(QDir().mkpath(path("target/deeper")));
    for (const QString &link : std::as_const(links)) {
        const QStringList parts = link.split(u'=');
        const QString target = parts[1].startsWith(u'@') ? path(parts[1].mid(1)) : parts[1];
#ifdef Q_OS_WIN
        // The rows run here link folders only.
        const QString name = QDir::toNativeSeparators(path(parts[0]));
        if (!CreateSymbolicLinkW(
                reinterpret_cast<const wchar_t *>(name.utf16()),
                reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(target).utf16()),
                SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
            QCOMPARE(GetLastError(), DWORD(ERROR_PRIVILEGE_NOT_HELD));
            QSKIP("Symbolic links need a privilege or the developer mode on Windows");
        }
        if (GetFileAttributesW(reinterpret_cast<const wchar_t *>(name.utf16())) ==
            INVALID_FILE_ATTRIBUTES) {
            QVERIFY2(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr,
                     "CreateSymbolicLinkW reported a link it did not make");
            QSKIP("Wine's CreateSymbolicLinkW reports success but makes no link, where Windows "
                  "makes one");
        }
#else
        QCOMPARE(::symlink(QFile::encodeName(target).constData(),
                           QFile::encodeName(path(parts[0])).constData()),
                 0);
#endif
    }
    putBytes(path(file), "earlier");
    const QStringList entries = folderEntries(m_dir->path());
    const QStringList entriesOfTarget = folderEntries(path("target"));
    const QString current = QDir::currentPath();
    if (fromCurrentFolder)
        QVERIFY(QDir::setCurrent(m_dir->path()));
    const auto back = qScopeGuard([&] { QDir::setCurrent(current); });
    const QString given = fromCurrentFolder ? saved : path(saved);

    const auto read = [&given]() -> QByteArray {
        try {
            return readDocumentFile(given);
        } catch (const FileError &error) {
            return error.message().toUtf8();
        }
    };
    QCOMPARE(read(), QByteArray("earlier"));
    QString message;
    try {
        writeDocumentFile(given, "new");
    } catch (const FileError &error) {
        message = error.message();
    }
    QCOMPARE(message, QString());
    QCOMPARE(rawBytes(path(file)), QByteArray("new"));
    QCOMPARE(read(), QByteArray("new"));
    // Nothing new beside the link or in the folders it leads to.
    QCOMPARE(folderEntries(m_dir->path()), entries);
    QCOMPARE(folderEntries(path("target")), entriesOfTarget);
}

// Another user plants a link to the saver's own file at the name the saver
// saves to, in a sticky shared folder, again and again, while the saver
// saves: not one save may follow it. Two users, so the superuser runs it.
void TestFileLinks::linkPlantedDuringSavesNeverLeadsThem()
{
#ifdef Q_OS_WIN
    QSKIP("Sticky shared folders and links of other users are POSIX");
#else
    if (!isSuperuser())
        QSKIP("Two users, the saver and another, need the superuser to be made");
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    const QString shared = path("shared");
    const QString victim = path("victim");
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(QDir().mkdir(victim));
    const QString own = victim + "/own.inf";
    putBytes(own, "the saver's own file");
    const auto give = [](const QString &name, mode_t mode, uid_t owner) {
        const QByteArray native = QFile::encodeName(name);
        return ::chown(native.constData(), owner, owner) == 0 &&
               ::chmod(native.constData(), mode) == 0;
    };
    QVERIFY(give(shared, 01777, 0));
    QVERIFY(give(victim, 0700, Saver));
    QVERIFY(give(own, 0600, Saver));
    const QByteArray name = QFile::encodeName(shared + "/autorun.inf");
    const QByteArray target = QFile::encodeName(own);

    // The other user: plants the link and takes it away, as fast as it can.
    const pid_t planter = ::fork();
    if (planter == 0) {
        if (::setgid(OtherUser) != 0 || ::setuid(OtherUser) != 0)
            ::_exit(1);
        // Planting fails while a file holds the name; it is taken away all
        // the same, and the loop keeps trying.
        for (;;) {
            const int planted = ::symlink(target.constData(), name.constData());
            static_cast<void>(planted);
            ::unlink(name.constData());
        }
    }
    QVERIFY(planter > 0);
    const auto stopPlanter = qScopeGuard([planter] {
        ::kill(planter, SIGKILL);
        ::waitpid(planter, nullptr, 0);
    });

    constexpr int MostTries = 20000;
    constexpr qint64 MostMilliseconds = 20000;
    const QStringList report = inChild([&]() -> QStringList {
        if (!becomeSaver())
            return {"<cannot become another user>"};
        const QByteArray document = "[autorun]\r\nLabel=saved\r\n";
        QElapsedTimer clock;
        clock.start();
        int tries = 0, refused = 0;
        while (tries < MostTries && clock.elapsed() < MostMilliseconds) {
            ++tries;
            ::unlink(name.constData()); // the saver's own file of the try before
            try {
                writeDocumentFile(QFile::decodeName(name), document);
            } catch (const FileError &) {
                ++refused;
            }
            if (rawBytes(own) != "the saver's own file")
                return {QStringLiteral("redirected at try %1").arg(tries)};
        }
        return {QStringLiteral("tries %1").arg(tries), QStringLiteral("refused %1").arg(refused),
                QStringLiteral("%1 s").arg(double(clock.elapsed()) / 1000, 0, 'f', 1)};
    });
    qInfo("Saves against a planted link: %s", qPrintable(report.join(u", ")));
    QVERIFY2(report.value(0).startsWith(u"tries "), qPrintable(report.join(u'|')));
    // The link was there often enough for the race to be run at all.
    QVERIFY2(report.value(1) != u"refused 0", qPrintable(report.join(u'|')));
    QCOMPARE(rawBytes(own), QByteArray("the saver's own file"));
#endif
}

// A document saved through a link goes to the file the link names, as the
// user chose it; the link stays.
void TestFileLinks::documentLinkIsFollowed()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, and symbolic links need a privilege there");
#else
    putBytes(path("real.inf"), "earlier");
    QVERIFY(QFile::link(path("real.inf"), path("autorun.inf")));
    writeDocumentFile(path("autorun.inf"), "new");
    QCOMPARE(rawBytes(path("real.inf")), QByteArray("new"));
    QVERIFY(QFileInfo(path("autorun.inf")).isSymLink());
    QCOMPARE(folderEntries(m_dir->path()), (QStringList{"autorun.inf", "real.inf"}));

#endif
}

QTEST_GUILESS_MAIN(TestFileLinks)
#include "tst_filelinks.moc"
