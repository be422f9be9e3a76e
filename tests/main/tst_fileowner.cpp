// What a saved file keeps of the file it replaces: its mode, owner, group,
// extended attributes, access lists and hard links (on Windows its
// creation time and names).
#include "main/documentfile.h"
#include "main/privatefile.h"
#include "support/files.h"
#include "support/foldersuite.h"
#include "support/suite.h"

#include <QDir>
#include <QFile>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "support/child.h"
#include "support/users.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#endif

using namespace vendaro;
using namespace testing;

#ifndef Q_OS_WIN
namespace
{

// What makes a file the file it is, content aside: owner, group, mode,
// number of names, extended attributes and access lists.
QString identityOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return QStringLiteral("<missing>");
    QString identity = QStringLiteral("owner %1, group %2, mode %3, names %4")
                           .arg(st.st_uid)
                           .arg(st.st_gid)
                           .arg(st.st_mode & 07777, 0, 8)
                           .arg(st.st_nlink);
    char names[4096];
    const ssize_t size = ::listxattr(name.constData(), names, sizeof names);
    QStringList attributes;
    for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1) {
        char value[4096];
        const ssize_t length = ::getxattr(name.constData(), names + at, value, sizeof value);
        attributes << QStringLiteral("%1=%2").arg(
            QString::fromLatin1(names + at),
            QString::fromLatin1(QByteArray(value, std::max<ssize_t>(length, 0)).toHex()));
    }
    attributes.sort();
    for (const QString &attribute : std::as_const(attributes))
        identity += QStringLiteral(", ") + attribute;
    return identity;
}

// An access list giving one more user the right to read: owner rw, user
// OtherUser r, group r, mask r, others nothing ("system.posix_acl_access").
QByteArray accessList()
{
    QByteArray acl;
    const auto put32 = [&acl](quint32 v) {
        for (int i = 0; i < 4; ++i)
            acl += char((v >> (8 * i)) & 0xFF);
    };
    const auto entry = [&](quint16 tag, quint16 permissions, quint32 id) {
        acl += char(tag & 0xFF);
        acl += char(tag >> 8);
        acl += char(permissions & 0xFF);
        acl += char(permissions >> 8);
        put32(id);
    };
    put32(2);                    // version
    entry(0x01, 6, quint32(-1)); // owner
    entry(0x02, 4, OtherUser);   // one user
    entry(0x04, 4, quint32(-1)); // group
    entry(0x10, 4, quint32(-1)); // mask
    entry(0x20, 0, quint32(-1)); // others
    return acl;
}
} // namespace
#endif

class TestFileOwner : public FolderSuite
{
    Q_OBJECT

private slots:
    void writeKeepsPermissions();
    void writeKeepsFileIdentity_data();
    void writeKeepsFileIdentity();
};

void TestFileOwner::writeKeepsPermissions()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX modes and the umask; Windows keeps access rights through ReplaceFileW");
#else
    for (mode_t mode : {0640, 0755, 0604}) {
        putBytes(path("autorun.inf"), "earlier");
        QCOMPARE(::chmod(QFile::encodeName(path("autorun.inf")).constData(), mode), 0);
        writeDocumentFile(path("autorun.inf"), "new");
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path("autorun.inf")).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode);
    }

    // New files: the usual rights less the umask for documents, the owner's
    // alone for the private file.
    const mode_t mask = ::umask(022);
    writeDocumentFile(path("new.inf"), "new");
    writePrivateFile(path("autorun.ini"), "new");
    ::umask(mask);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path("new.inf")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0644));
    QCOMPARE(::stat(QFile::encodeName(path("autorun.ini")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
#endif
}

#ifdef Q_OS_WIN
// Owners, groups, modes, extended attributes and mounts are POSIX.
enum class Identity { OwnFile, HardLinks };
Q_DECLARE_METATYPE(Identity)

void TestFileOwner::writeKeepsFileIdentity_data()
{
    QTest::addColumn<Identity>("identity");
    QTest::newRow("own file") << Identity::OwnFile;
    QTest::newRow("file with a second name") << Identity::HardLinks;
}

namespace
{

// The file's record, with its creation time and number of names.
BY_HANDLE_FILE_INFORMATION recordOf(const QString &name)
{
    const QString native = nativeAbsolute(name);
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle != INVALID_HANDLE_VALUE) {
        GetFileInformationByHandle(handle, &info);
        CloseHandle(handle);
    }
    return info;
}

quint64 createdAt(const QString &name)
{
    const FILETIME time = recordOf(name).ftCreationTime;
    return quint64(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

bool setCreatedAt(const QString &name, quint64 created)
{
    const QString native = nativeAbsolute(name);
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), FILE_WRITE_ATTRIBUTES, 0,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const FILETIME time{DWORD(created), DWORD(created >> 32)};
    const bool set = SetFileTime(handle, &time, nullptr, nullptr);
    CloseHandle(handle);
    return set;
}

} // namespace

// Save keeps what makes the file the file it is, on Windows its creation
// time, which ReplaceFileW carries over to the new file, and its names,
// which the writing in place keeps; every name of it shows the new text.
void TestFileOwner::writeKeepsFileIdentity()
{
    QFETCH(Identity, identity);
    const QString file = path("autorun.inf");
    putBytes(file, QByteArray(21 << 10, 'e'));
    QStringList names{file};
    if (identity == Identity::HardLinks) {
        names << path("second.inf");
        QVERIFY(hardLink(file, names.last()));
    }
    // A creation time long past, which a new file would not have.
    const quint64 longAgo = 0x01C07385C89DC000; // 2001-01-01
    QVERIFY(setCreatedAt(file, longAgo));
    const char *const wineTimes = "Wine keeps no creation time that is set: it gives the time of "
                                  "the file's last change of status";
    if (runningUnderWine())
        QEXPECT_FAIL("", wineTimes, Continue);
    QCOMPARE(createdAt(file), longAgo);
    const QByteArray written = "[autorun]\r\nOpen=new.exe\r\n";
    writeDocumentFile(file, written);
    for (const QString &name : std::as_const(names)) {
        QCOMPARE(rawBytes(name), written);
        QCOMPARE(recordOf(name).nNumberOfLinks, DWORD(names.size()));
        if (runningUnderWine())
            QEXPECT_FAIL("", wineTimes, Continue);
        QCOMPARE(createdAt(name), longAgo);
    }
    // No temporary file left behind.
    QCOMPARE(folderEntries(m_dir->path()).size(), names.size());
}
#else
enum class Identity {
    SharedGroup,
    HardLinks,
    ReadOnlyFolder,
    StickyFolder,
    OwnFile,
    AccessList,
    NoRoom
};
Q_DECLARE_METATYPE(Identity)

void TestFileOwner::writeKeepsFileIdentity_data()
{
    QTest::addColumn<Identity>("identity");
    QTest::newRow("group-shared file of another user") << Identity::SharedGroup;
    QTest::newRow("file with a second name") << Identity::HardLinks;
    QTest::newRow("writable file in a read-only folder") << Identity::ReadOnlyFolder;
    QTest::newRow("world-writable file of another user in a sticky folder")
        << Identity::StickyFolder;
    QTest::newRow("own file with an extended attribute") << Identity::OwnFile;
    QTest::newRow("file with an access list") << Identity::AccessList;
    QTest::newRow("file on a disk without room for a second copy") << Identity::NoRoom;
}

namespace
{

bool give(const QString &name, mode_t mode, uid_t owner, gid_t group)
{
    const QByteArray native = QFile::encodeName(name);
    return ::chown(native.constData(), owner, group) == 0 && ::chmod(native.constData(), mode) == 0;
}

// Makes the earlier file `file` in `folder` what the row's case needs, in
// the child that saves it: another user's, with a second name (added to
// `names`), an extended attribute or an access list. "" when done, else why
// not ("<skip> ..." where this system cannot). `saverSaves`: the saver, not
// the superuser, saves the file.
QString prepare(Identity identity, const QString &folder, const QString &file, QStringList &names,
                bool &saverSaves)
{
    switch (identity) {
    case Identity::SharedGroup:
        saverSaves = give(folder, 0777, 0, 0) && give(file, 0664, OtherUser, SharedGroup);
        break;
    case Identity::HardLinks:
        names << folder + "/second.inf";
        if (::link(QFile::encodeName(file).constData(),
                   QFile::encodeName(names.last()).constData()) != 0)
            return QStringLiteral("<no hard link>");
        break;
    case Identity::ReadOnlyFolder:
        saverSaves = give(file, 0644, Saver, Saver) && give(folder, 0555, 0, 0);
        break;
    case Identity::StickyFolder:
        saverSaves = give(folder, 01777, 0, 0) && give(file, 0666, OtherUser, OtherUser);
        break;
    case Identity::OwnFile:
        if (::chmod(QFile::encodeName(file).constData(), 0640) != 0 ||
            ::setxattr(QFile::encodeName(file).constData(), "user.vendaro", "kept", 4, 0) != 0)
            return QStringLiteral("<skip> the file system here takes no extended attributes");
        break;
    case Identity::AccessList: {
        const QByteArray acl = accessList();
        if (::setxattr(QFile::encodeName(file).constData(), "system.posix_acl_access",
                       acl.constData(), size_t(acl.size()), 0) != 0)
            return QStringLiteral("<skip> the file system here takes no access lists");
        break;
    }
    case Identity::NoRoom:
        break;
    }
    if (identity != Identity::OwnFile && identity != Identity::HardLinks &&
        identity != Identity::AccessList && identity != Identity::NoRoom && !saverSaves)
        return QStringLiteral("<files could not be given to other users>");
    return QString();
}

} // namespace

// Save keeps what makes the file the file it is (owner, group, mode, hard
// links, extended attributes, access lists), and every name of it shows the
// new text. Another user saves, where the case needs one; the files are
// made by the superuser.
void TestFileOwner::writeKeepsFileIdentity()
{
    QFETCH(Identity, identity);
    const bool ownFiles = identity == Identity::OwnFile || identity == Identity::HardLinks;
    if (!isSuperuser() && !ownFiles)
        QSKIP("Files of other users, other savers and a small disk need the superuser");
    QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
    const QString folder = path("folder");
    const QString file = folder + "/autorun.inf";
    const QByteArray earlier(21 << 10, 'e'); // 21 KiB
    const QByteArray written =
        identity == Identity::NoRoom ? earlier : QByteArray("[autorun]\r\nOpen=new.exe\r\n");

    // The work is done in a child, which may become another user, or mount
    // a small disk for itself alone.
    const QStringList report = inChild([&]() -> QStringList {
        if (!QDir().mkpath(folder))
            return {"<no folder>"};
        QStringList names{file};
        bool saverSaves = false;
        if (identity == Identity::NoRoom) {
            // 40 KiB: room for the 21 KiB file, not for a second copy.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                        "size=40k,mode=0755") != 0)
                return {"<skip> no small disk of its own could be mounted here"};
        }
        putBytes(file, earlier);
        if (const QString failed = prepare(identity, folder, file, names, saverSaves);
            !failed.isEmpty())
            return {failed};
        QStringList before;
        for (const QString &name : std::as_const(names))
            before << identityOf(name);
        // The saver's own data folder, where a save in place keeps its backup.
        const QString data = path("data");
        if (!QDir().mkpath(data) || (saverSaves && !give(data, 0700, Saver, Saver)))
            return {"<no data folder>"};
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        if (saverSaves && !becomeSaver())
            return {"<cannot become another user>"};
        QString error;
        try {
            writeDocumentFile(file, written);
        } catch (const FileError &e) {
            error = e.message();
        }
        QStringList report{error};
        for (int i = 0; i < names.size(); ++i) {
            report << before[i] << identityOf(names[i]);
            report << QString::fromLatin1(rawBytes(names[i]) == written ? "new text"
                                                                        : "other text");
        }
        report << folderEntries(folder);
        // Nor a backup of the earlier text.
        report << QStringLiteral("backups: %1")
                      .arg(QDir(data + "/vendaro2/interrupted-saves")
                               .entryList(QDir::Files | QDir::Hidden)
                               .join(u' '));
        return report;
    });
    if (report.value(0).startsWith(u"<skip> "))
        QSKIP(qPrintable(report.value(0).mid(7)));
    QVERIFY2(report.size() >= 4, qPrintable(report.join(u'|')));
    QCOMPARE(report.value(0), QString()); // no error
    const qsizetype names = identity == Identity::HardLinks ? 2 : 1;
    for (qsizetype i = 0; i < names; ++i) {
        QCOMPARE(report.value(2 + 3 * i), report.value(1 + 3 * i)); // identity after, before
        QCOMPARE(report.value(3 + 3 * i), QStringLiteral("new text"));
    }
    // No temporary file left behind.
    const QStringList entries = identity == Identity::HardLinks
                                    ? QStringList{"autorun.inf", "second.inf", "backups: "}
                                    : QStringList{"autorun.inf", "backups: "};
    QCOMPARE(report.mid(1 + 3 * names), entries);
}
#endif

QTEST_GUILESS_MAIN(TestFileOwner)
#include "tst_fileowner.moc"
