#include "main/codepage.h"
#include "main/documentfile.h"
#include "main/documenttext.h"
#include "main/memoryleft.h"
#include "main/privatefile.h"
#include "support/files.h"
#include "support/reasons.h"
#include "support/sizelimit.h"
#include "support/suite.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#ifdef Q_OS_WIN
#include <QProcess>

#include <windows.h>
#else
#include "support/child.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

using namespace vendaro;
using namespace testing;

namespace
{

QByteArray utf16(char16_t mark, const QString &text)
{
    QByteArray bytes;
    const bool little = mark == 0xFFFE;
    bytes += little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        bytes += little ? lo : hi;
        bytes += little ? hi : lo;
    }
    return bytes;
}

#ifdef Q_OS_WIN
// The test's attributes (read-only, hidden, system) or a handle of the
// test's own that shares nothing hold a file against the save.
enum class Hold { ReadOnly, Hidden, System, OpenElsewhere, FolderWithoutWriteRight };
#else
// Runs `work` in a child process with no file descriptor free and returns
// the message of the FileError it threw ("<no error>" when none).
QString messageWithoutFreeDescriptor(const std::function<void()> &work)
{
    const QStringList report = inChild([&] {
        if (!leaveNoFreeDescriptor())
            return QStringList{"<descriptors could not be limited>"};
        work();
        return QStringList();
    });
    return report.value(0, QStringLiteral("<no error>"));
}

// Another user and group for files made by the superuser, and the user who
// saves them, a member of that group.
constexpr uid_t OtherUser = 4343;
constexpr uid_t Saver = 4242;
constexpr gid_t SharedGroup = 4444;

// Makes this (child) process the saver, in the shared group.
bool becomeSaver()
{
    return ::setgroups(1, &SharedGroup) == 0 && ::setgid(Saver) == 0 && ::setuid(Saver) == 0;
}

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

bool isSuperuser()
{
    return ::geteuid() == 0;
}
#endif

} // namespace

#ifdef Q_OS_WIN
Q_DECLARE_METATYPE(Hold)
#endif

class TestDocumentFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readFailures_data();
    void readFailures();
    void readRefusedWithoutPermission();
    void readRefusesWhatIsNoFile_data();
    void readRefusesWhatIsNoFile();
    void readRefusesWhatTheEditorCannotHold();
    void readWithinAMemoryLimit();
    void controlGroupMemoryLeft_data();
    void controlGroupMemoryLeft();
    void zeroBytes_data();
    void zeroBytes();
    void systemReasonIsTrimmed();

    void writeGivesExactBytes();
    void writeFailures_data();
    void writeFailures();
    void writeRefusedWithoutPermission_data();
    void writeRefusedWithoutPermission();
    void writeFailingPartWayKeepsEarlierFile_data();
    void writeFailingPartWayKeepsEarlierFile();
    void writeWithoutRoomForTemporaryFile();
    void writeKeepsPermissions();
    void writeKeepsFileIdentity_data();
    void writeKeepsFileIdentity();
    void documentLinkIsFollowed();
    void linkOfAnotherUserInASharedFolder_data();
    void linkOfAnotherUserInASharedFolder();
    void saveWritesTheFileOpenRead_data();
    void saveWritesTheFileOpenRead();
    void linkPlantedDuringSavesNeverLeadsThem();
    void privateFileStaysLockedUntilReleased();
    void privateFileReplacesLink_data();
    void privateFileReplacesLink();
    void temporaryFolderIsPrivate();
    void saveInAVanishedCurrentFolderNamesTheFileAsGiven();

    void corpusRoundTrip();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestDocumentFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDocumentFile::readFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "autorun.inf" << reason(MissingFile);
    QTest::newRow("missing folder") << "gone/autorun.inf" << reason(MissingFolder);
    QTest::newRow("directory in the file's place") << "folder" << reason(IsFolder);
    QTest::newRow("file in the folder's place") << "plain/autorun.inf" << reason(FileOnTheWay);
}

void TestDocumentFile::readFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    putBytes(path("plain"), "x");
    try {
        readDocumentFile(path(name));
        QFAIL("no error");
    } catch (const FileError &error) {
        QCOMPARE(
            error.message(),
            QStringLiteral("Cannot open file \"%1\". %2").arg(nativeAbsolute(path(name)), reason));
    }
}

void TestDocumentFile::readRefusedWithoutPermission()
{
#ifdef Q_OS_WIN
    QSKIP(
        "Permission bits are POSIX; Windows refuses through access lists, which are not set here");
#else
    if (::geteuid() == 0)
        QSKIP("Permission bits do not stop the superuser");
    putBytes(path("autorun.inf"), "[autorun]");
    QFile::setPermissions(path("autorun.inf"), QFileDevice::WriteOwner);
    QVERIFY_THROWS_EXCEPTION(FileError, readDocumentFile(path("autorun.inf")));
    try {
        readDocumentFile(path("autorun.inf"));
    } catch (const FileError &error) {
        QVERIFY(error.message().endsWith(u"\". Permission denied"));
    }
#endif
}

enum class Special { Pipe, Socket, Device, Terminal };
Q_DECLARE_METATYPE(Special)

void TestDocumentFile::readRefusesWhatIsNoFile_data()
{
    QTest::addColumn<Special>("special");
#ifdef Q_OS_WIN
    QTest::newRow("device NUL") << Special::Device;
#else
    QTest::newRow("named pipe") << Special::Pipe;
    QTest::newRow("socket") << Special::Socket;
    QTest::newRow("device /dev/zero") << Special::Device;
    QTest::newRow("terminal /dev/tty") << Special::Terminal;
#endif
}

// Refused at once: opening a pipe with no writer would wait for one, and a
// device may never end. A read that hangs ends the child process.
void TestDocumentFile::readRefusesWhatIsNoFile()
{
    QFETCH(Special, special);
#ifdef Q_OS_WIN
    // The device's name names it in every folder; reading it would give
    // nothing at once, so no child is needed to catch a hang.
    QCOMPARE(special, Special::Device);
    const QString target = path("NUL");
    QString message;
    try {
        readDocumentFile(target);
    } catch (const FileError &error) {
        message = error.message();
    }
    const QStringList report{message};
#else
    QString target;
    int socket = -1;
    switch (special) {
    case Special::Pipe:
        target = path("pipe.inf");
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        break;
    case Special::Socket: {
        target = path("socket.inf");
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(target);
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(socket, 1), 0);
        break;
    }
    case Special::Device:
        target = QStringLiteral("/dev/zero");
        break;
    case Special::Terminal:
        target = QStringLiteral("/dev/tty");
        if (!QFileInfo::exists(target))
            QSKIP("This system has no /dev/tty");
        break;
    }
    const QStringList report = inChild([&] {
        readDocumentFile(target);
        return QStringList{"<read>"};
    });
    if (socket >= 0)
        ::close(socket);
#endif
    QCOMPARE(report, QStringList{QStringLiteral("Cannot open file \"%1\". It is a device or "
                                                "another special file, not a file")
                                     .arg(nativeAbsolute(target))});
}

// A sparse file of 16 GiB, zero bytes throughout: a file that was read would
// be refused for its zero bytes, so the refusal for its size shows that it
// was not read.
void TestDocumentFile::readRefusesWhatTheEditorCannotHold()
{
    {
        QFile huge(path("huge.inf"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        if (!huge.resize(qint64(16) << 30))
            QSKIP("The file system here takes no sparse file of 16 GiB");
    }
    QVERIFY_THROWS_EXCEPTION(FileError, readDocumentFile(path("huge.inf")));
    try {
        readDocumentFile(path("huge.inf"));
    } catch (const FileError &error) {
        QCOMPARE(error.message(), QStringLiteral("Text exceeds memo capacity"));
    }
}

// Under a limit on its address space the program gets no more than the
// limit leaves, whatever the system has: a file the editor could hold
// within it is read, a larger one is refused, and so is a small one of
// many lines (each lone CR is one).
void TestDocumentFile::readWithinAMemoryLimit()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no limit on one process's address space like RLIMIT_AS");
#else
    putBytes(path("small.inf"), "[autorun]\nOpen=a.exe\n");
    putBytes(path("large.inf"), QByteArray(64 << 20, 'a'));
    putBytes(path("lines.inf"), QByteArray(2 << 20, '\r'));
    constexpr qint64 Headroom = qint64(256) << 20;
    const QStringList report = inChild([&] {
        if (!limitAddressSpace(Headroom))
            return QStringList{"<no limit>"};
        QStringList report{
            QStringLiteral("available within the limit: %1").arg(availableMemory() <= Headroom)};
        for (const char *name : {"small.inf", "large.inf", "lines.inf"}) {
            try {
                report << QString::fromLatin1(readDocumentFile(path(name)).left(100));
            } catch (const FileError &error) {
                report << error.message();
            }
        }
        return report;
    });
    QCOMPARE(report, (QStringList{"available within the limit: 1", "[autorun]\nOpen=a.exe\n",
                                  "Text exceeds memo capacity", "Text exceeds memo capacity"}));
#endif
}

void TestDocumentFile::controlGroupMemoryLeft_data()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no control groups");
#else
    // The groups this process is in, as /proc/self/cgroup names them (a null
    // array: no such file); the group files below /sys/fs/cgroup, each
    // "<path>=<content>"; what underGroupLimit makes of them.
    QTest::addColumn<QByteArray>("membership");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<qint64>("left");
    const QString v2 = QStringLiteral("sys/fs/cgroup/");
    const QString v1 = QStringLiteral("sys/fs/cgroup/memory/");
    QTest::newRow("no membership file") << QByteArray() << QStringList() << qint64(-1);
    QTest::newRow("limit less use")
        << QByteArray("0::/app\n")
        << QStringList{v2 + "app/memory.max=1000\n", v2 + "app/memory.current=300\n"}
        << qint64(700);
    QTest::newRow("'max' is no limit")
        << QByteArray("0::/app\n")
        << QStringList{v2 + "app/memory.max=max\n", v2 + "app/memory.current=300\n"} << qint64(-1);
    QTest::newRow("a limit without its use counted is passed over")
        << QByteArray("0::/app\n") << QStringList{v2 + "app/memory.max=1000\n"} << qint64(-1);
    QTest::newRow("use beyond the limit leaves nothing")
        << QByteArray("0::/app\n")
        << QStringList{v2 + "app/memory.max=100\n", v2 + "app/memory.current=300\n"} << qint64(0);
    QTest::newRow("a group up the way leaves the least")
        << QByteArray("0::/user.slice/session/app\n")
        << QStringList{v2 + "user.slice/session/app/memory.max=1000\n",
                       v2 + "user.slice/session/app/memory.current=100\n",
                       v2 + "user.slice/session/memory.max=max\n",
                       v2 + "user.slice/session/memory.current=4000\n",
                       v2 + "user.slice/memory.max=5000\n",
                       v2 + "user.slice/memory.current=4800\n"}
        << qint64(200);
    QTest::newRow("the own group leaves the least")
        << QByteArray("0::/user.slice/app\n")
        << QStringList{v2 + "user.slice/app/memory.max=1000\n",
                       v2 + "user.slice/app/memory.current=300\n",
                       v2 + "user.slice/memory.max=5000\n", v2 + "user.slice/memory.current=100\n"}
        << qint64(700);
    QTest::newRow("the root group")
        << QByteArray("0::/\n") << QStringList{v2 + "memory.max=1000\n", v2 + "memory.current=10\n"}
        << qint64(990);
    QTest::newRow("the root's files count for a group below it")
        << QByteArray("0::/app\n")
        << QStringList{v2 + "memory.max=1000\n", v2 + "memory.current=10\n"} << qint64(990);
    QTest::newRow("lines of no group are passed over")
        << QByteArray("nonsense\n1:name=systemd:\n0::/app\n\n")
        << QStringList{v2 + "app/memory.max=1000\n", v2 + "app/memory.current=300\n"}
        << qint64(700);
    QTest::newRow("a group not named by a path")
        << QByteArray("0::app\n")
        << QStringList{v2 + "app/memory.max=1000\n", v2 + "app/memory.current=300\n"} << qint64(-1);
    QTest::newRow("version 1's memory controller before version 2's group")
        << QByteArray("0::/app\n12:cpu,cpuacct:/x\n4:blkio,memory:/grp\n")
        << QStringList{v1 + "grp/memory.limit_in_bytes=2000\n",
                       v1 + "grp/memory.usage_in_bytes=500\n", v2 + "app/memory.max=100\n",
                       v2 + "app/memory.current=0\n"}
        << qint64(1500);
    QTest::newRow("version 1 without a limit: the largest number")
        << QByteArray("4:memory:/grp\n")
        << QStringList{v1 + "grp/memory.limit_in_bytes=9223372036854771712\n",
                       v1 + "grp/memory.usage_in_bytes=4096\n"}
        << qint64(9223372036854771712 - 4096);
#endif
}

// The memory the control groups leave, read from files made for the test
// in place of /proc and /sys.
void TestDocumentFile::controlGroupMemoryLeft()
{
#ifndef Q_OS_WIN
    QFETCH(QByteArray, membership);
    QFETCH(QStringList, files);
    QFETCH(qint64, left);
    const QString root = path("root");
    QVERIFY(QDir().mkpath(root + "/proc/self"));
    if (!membership.isNull())
        putBytes(root + "/proc/self/cgroup", membership);
    for (const QString &file : std::as_const(files)) {
        const qsizetype equals = file.indexOf(u'=');
        const QString name = root + u'/' + file.left(equals);
        QVERIFY(QDir().mkpath(QFileInfo(name).path()));
        putBytes(name, file.mid(equals + 1).toLatin1());
    }
    QCOMPARE(underGroupLimit(root), left);
#endif
}

// A file holding no zero byte is taken byte for byte, whatever it starts
// with. One holding zero bytes is taken only as UTF-16 with a byte-order
// mark whose every character fits the code page; any other is refused.
namespace
{
const QString NulReason =
    QStringLiteral("The file contains NUL characters, so it is not a single-byte text file");
const QString Utf16Reason =
    QStringLiteral("The file is UTF-16 text with characters that Windows-1250 cannot store");
} // namespace

void TestDocumentFile::zeroBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("document"); // empty when refused
    QTest::addColumn<QString>("refusal");     // the reason, or none

    QTest::newRow("zero byte in single-byte text")
        << QByteArray("Open=a\0b", 8) << QByteArray() << NulReason;
    QTest::newRow("zero byte after a long text")
        << QByteArray(QByteArray(300000, 'a') + '\0') << QByteArray() << NulReason;
    QTest::newRow("UTF-16 LE") << utf16(0xFFFE,
                                        QStringLiteral(u"[autorun]\r\nLabel=Spustiť\nIcon=x\r"))
                               << QByteArray("[autorun]\r\nLabel=Spusti\x9D\nIcon=x\r")
                               << QString();
    QTest::newRow("UTF-16 BE") << utf16(0xFEFF, QStringLiteral(u"Label=čaj\r\n"))
                               << QByteArray("Label=\xE8"
                                             "aj\r\n")
                               << QString();
    QTest::newRow("UTF-16 with the undefined bytes' characters")
        << utf16(0xFFFE, QString(QChar(0x81)) + QChar(0x98)) << QByteArray("\x81\x98") << QString();
    QTest::newRow("UTF-16 mark alone holds no zero byte")
        << QByteArray("\xFF\xFE") << QByteArray("\xFF\xFE")
        << QString(); // no zero byte: taken as it is
    QTest::newRow("UTF-16 with a character the code page lacks")
        << utf16(0xFFFE, QStringLiteral(u"a中")) << QByteArray() << Utf16Reason;
    QTest::newRow("UTF-16 with U+0000")
        << utf16(0xFFFE, QString(u'a' + QChar(0) + u'b')) << QByteArray() << NulReason;
    QTest::newRow("UTF-16 with a surrogate pair")
        << utf16(0xFFFE, QStringLiteral(u"a") + QString::fromUtf8("\xF0\x9F\x98\x80"))
        << QByteArray() << Utf16Reason;
    QTest::newRow("UTF-16 with an unpaired surrogate")
        << utf16(0xFFFE, QString(u'a' + QChar(0xD800))) << QByteArray() << Utf16Reason;
    QTest::newRow("UTF-16 of odd length")
        << QByteArray(utf16(0xFFFE, QStringLiteral(u"ab")) + 'c') << QByteArray() << NulReason;
    QTest::newRow("UTF-16 without a mark") << QByteArray("a\0b\0", 4) << QByteArray() << NulReason;
    QTest::newRow("UTF-8 mark stays as characters")
        << QByteArray("\xEF\xBB\xBF[autorun]\n") << QByteArray("\xEF\xBB\xBF[autorun]\n")
        << QString();
    QTest::newRow("UTF-16 mark on zero-free text stays as characters") << QByteArray("\xFF\xFE"
                                                                                     "AB\n")
                                                                       << QByteArray("\xFF\xFE"
                                                                                     "AB\n")
                                                                       << QString();
    QTest::newRow("empty file") << QByteArray("") << QByteArray("") << QString();
}

void TestDocumentFile::zeroBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, document);
    QFETCH(QString, refusal);
    putBytes(path("autorun.inf"), file);
    try {
        const QByteArray taken = readDocumentFile(path("autorun.inf"));
        QVERIFY2(refusal.isEmpty(), taken.constData());
        QCOMPARE(taken, document);
    } catch (const FileError &error) {
        QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        QCOMPARE(error.message(), QStringLiteral("Cannot open file \"%1\". %2")
                                      .arg(nativeAbsolute(path("autorun.inf")), refusal));
    }
}

void TestDocumentFile::systemReasonIsTrimmed()
{
#ifdef Q_OS_WIN
    // The suites' expected reasons are these texts (support/reasons.cpp).
    const int codes[] = {ERROR_FILE_NOT_FOUND,
                         ERROR_ACCESS_DENIED,
                         ERROR_SHARING_VIOLATION,
                         ERROR_DISK_FULL,
                         ERROR_HANDLE_DISK_FULL,
                         ERROR_TOO_MANY_OPEN_FILES,
                         0,
                         99999};
#else
    QCOMPARE(systemReason(ENOENT), reason(MissingFile));
    QCOMPARE(systemReason(EISDIR), reason(IsFolder));
    const int codes[] = {EACCES, ENOSPC, EFBIG, EMFILE, 0, 9999};
#endif
    for (int error : codes) {
        const QString reason = systemReason(error);
        QVERIFY(!reason.isEmpty());
        QVERIFY2(!reason.endsWith(u'.') && !reason.endsWith(u' ') && !reason.endsWith(u'\n'),
                 qPrintable(reason));
    }
}

void TestDocumentFile::writeGivesExactBytes()
{
    // Bytes as given: no mark added, lone line ends kept, a final CR LF only
    // where the text has one; writing again replaces the whole content.
    const QByteArray first = "\xEF\xBB\xBF[autorun]\nOpen=a\rIcon=\x9D\x81\x98";
    writeDocumentFile(path("autorun.inf"), first);
    QCOMPARE(rawBytes(path("autorun.inf")), first);
    writeDocumentFile(path("autorun.inf"), "x");
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray("x"));
    writeDocumentFile(path("autorun.inf"), "");
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray());
    QCOMPARE(folderEntries(m_dir->path()), QStringList{"autorun.inf"});

    // A relative path is taken from the current folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    writeDocumentFile("Autorun", "[autorun]\r\n");
    QDir::setCurrent(previous);
    QCOMPARE(rawBytes(path("Autorun")), QByteArray("[autorun]\r\n"));
}

void TestDocumentFile::writeFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("directory at the path") << "folder" << reason(IsFolder);
    QTest::newRow("missing folder") << "gone/autorun.inf" << reason(MissingFolder);
    QTest::newRow("file in the folder's place") << "plain/autorun.inf" << reason(FileOnTheWay);
}

void TestDocumentFile::writeFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    putBytes(path("plain"), "earlier");
    for (const auto write : {&writeDocumentFile, &writePrivateFile}) {
        try {
            write(path(name), "[autorun]\r\n");
            QFAIL("no error");
        } catch (const FileError &error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot create file \"%1\". %2")
                                          .arg(nativeAbsolute(path(name)), reason));
        }
        QCOMPARE(folderEntries(m_dir->path()), (QStringList{"folder", "plain"}));
        QVERIFY(folderEntries(path("folder")).isEmpty());
        QCOMPARE(rawBytes(path("plain")), QByteArray("earlier"));
    }
}

#ifdef Q_OS_WIN
void TestDocumentFile::writeRefusedWithoutPermission_data()
{
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << Hold::ReadOnly << reason(Denied);
    QTest::newRow("hidden file") << Hold::Hidden << reason(Denied);
    QTest::newRow("system file") << Hold::System << reason(Denied);
    QTest::newRow("file held open by another program") << Hold::OpenElsewhere << reason(InUse);
    QTest::newRow("new file in a folder without write right")
        << Hold::FolderWithoutWriteRight << reason(Denied);
}

// A file marked read-only, hidden or system is refused as opening it for
// writing would refuse it, and so is one another program holds open without
// sharing it; the file stays as it was, and nothing is left beside it.
void TestDocumentFile::writeRefusedWithoutPermission()
{
    QFETCH(Hold, hold);
    QFETCH(QString, reason);
    if (hold == Hold::FolderWithoutWriteRight)
        QSKIP("A folder's write right on Windows is in its access list, which is not set here");
    const QString file = path("autorun.inf");
    const QString nativeFile = nativeAbsolute(file);
    const auto native = reinterpret_cast<const wchar_t *>(nativeFile.utf16());
    putBytes(file, "earlier");
    const DWORD attribute = hold == Hold::ReadOnly ? FILE_ATTRIBUTE_READONLY
                            : hold == Hold::Hidden ? FILE_ATTRIBUTE_HIDDEN
                            : hold == Hold::System ? FILE_ATTRIBUTE_SYSTEM
                                                   : 0;
    QProcess holder; // ended, should the test stop early, when it goes
    if (attribute != 0) {
        QVERIFY(SetFileAttributesW(native, attribute));
        QVERIFY(GetFileAttributesW(native) & attribute);
    } else {
        holder.start(QStringLiteral(HOLD_FILE), {nativeFile});
        QVERIFY2(holder.waitForReadyRead(60000), qPrintable(holder.errorString()));
        QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));
    }
    QString message;
    for (const auto write : {&writeDocumentFile, &writePrivateFile}) {
        try {
            write(file, "new");
            message = QStringLiteral("<written>");
        } catch (const FileError &error) {
            message = error.message();
        }
        QCOMPARE(message,
                 QStringLiteral("Cannot create file \"%1\". %2").arg(nativeAbsolute(file), reason));
    }
    if (hold == Hold::OpenElsewhere) {
        // Nor can it be read while the other program holds it.
        try {
            readDocumentFile(file);
            message = QStringLiteral("<read>");
        } catch (const FileError &error) {
            message = error.message();
        }
        QCOMPARE(message,
                 QStringLiteral("Cannot open file \"%1\". %2").arg(nativeAbsolute(file), reason));
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(60000));
        QCOMPARE(holder.exitCode(), 0);
    }
    QVERIFY(SetFileAttributesW(native, FILE_ATTRIBUTE_NORMAL));
    QCOMPARE(rawBytes(file), QByteArray("earlier"));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{"autorun.inf"});
}
#else
void TestDocumentFile::writeRefusedWithoutPermission_data()
{
    QTest::addColumn<bool>("earlierFile"); // read-only; else a new file in a read-only folder
    QTest::newRow("read-only file") << true;
    QTest::newRow("new file in a folder without write right") << false;
}

// The superuser, whom permission bits do not stop, tries as another user.
void TestDocumentFile::writeRefusedWithoutPermission()
{
    QFETCH(bool, earlierFile);
    const QByteArray folder = QFile::encodeName(m_dir->path());
    const QByteArray file = QFile::encodeName(path("autorun.inf"));
    if (earlierFile)
        putBytes(path("autorun.inf"), "earlier");
    if (isSuperuser())
        QVERIFY(::chown(folder, Saver, Saver) == 0 &&
                (!earlierFile || ::chown(file, Saver, Saver) == 0));
    QVERIFY(::chmod(earlierFile ? file : folder, 0500) == 0);
    const QStringList report = inChild([&] {
        if (isSuperuser() && !becomeSaver())
            return QStringList{"<cannot become another user>"};
        writeDocumentFile(path("autorun.inf"), "new");
        return QStringList{"<written>"};
    });
    QVERIFY(::chmod(earlierFile ? file : folder, 0700) == 0);
    QCOMPARE(report, QStringList{QStringLiteral("Cannot create file \"%1\". Permission denied")
                                     .arg(nativeAbsolute(path("autorun.inf")))});
    QCOMPARE(rawBytes(path("autorun.inf")), earlierFile ? QByteArray("earlier") : "<unreadable>");
    QCOMPARE(folderEntries(m_dir->path()),
             earlierFile ? QStringList{"autorun.inf"} : QStringList{});
}
#endif

void TestDocumentFile::writeFailingPartWayKeepsEarlierFile_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::addColumn<bool>("secondName"); // a hard link: written in place
    QTest::newRow("over an earlier file") << true << false;
    QTest::newRow("over a file with a second name") << true << true;
    QTest::newRow("new file") << false << false;
}

// A file-size limit makes the write stop part-way, as a full disk would.
void TestDocumentFile::writeFailingPartWayKeepsEarlierFile()
{
    QFETCH(bool, earlierFile);
    QFETCH(bool, secondName);
    if (earlierFile)
        putBytes(path("autorun.inf"), "earlier");
    if (secondName)
        QVERIFY(hardLink(path("autorun.inf"), path("second.inf")));
    QStringList names;
    if (earlierFile)
        names << "autorun.inf";
    if (secondName)
        names << "second.inf";
    const QByteArray big(100000, 'x');
    for (const auto write : {&writeDocumentFile, &writePrivateFile}) {
        const QStringList report = underFileSizeLimit(4096, [&] {
            write(path("autorun.inf"), big);
            return QStringList{"<written>"};
        });
        QCOMPARE(report, QStringList{QStringLiteral("Stream write error")});
        QCOMPARE(folderEntries(m_dir->path()), names);
        for (const QString &name : std::as_const(names))
            QCOMPARE(rawBytes(path(name)), QByteArray("earlier"));
    }
}

void TestDocumentFile::writeWithoutRoomForTemporaryFile()
{
#ifdef Q_OS_WIN
    QSKIP("Windows sets no limit on the handles of one process like RLIMIT_NOFILE");
#else
    putBytes(path("autorun.inf"), "earlier");
    const QString message =
        messageWithoutFreeDescriptor([&] { writeDocumentFile(path("autorun.inf"), "new"); });
    QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". Too many open files")
                          .arg(nativeAbsolute(path("autorun.inf"))));
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray("earlier"));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{"autorun.inf"});
#endif
}

void TestDocumentFile::writeKeepsPermissions()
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

void TestDocumentFile::writeKeepsFileIdentity_data()
{
    QTest::addColumn<Identity>("identity");
#ifdef Q_OS_WIN
    // Owners, groups, modes, extended attributes and mounts are POSIX.
    QTest::newRow("own file") << Identity::OwnFile;
    QTest::newRow("file with a second name") << Identity::HardLinks;
#else
    QTest::newRow("group-shared file of another user") << Identity::SharedGroup;
    QTest::newRow("file with a second name") << Identity::HardLinks;
    QTest::newRow("writable file in a read-only folder") << Identity::ReadOnlyFolder;
    QTest::newRow("world-writable file of another user in a sticky folder")
        << Identity::StickyFolder;
    QTest::newRow("own file with an extended attribute") << Identity::OwnFile;
    QTest::newRow("file with an access list") << Identity::AccessList;
    QTest::newRow("file on a disk without room for a second copy") << Identity::NoRoom;
#endif
}

// Save keeps what makes the file the file it is (owner, group, mode, hard
// links, extended attributes, access lists), and every name of it shows the
// new text. Another user saves, where the case needs one; the files are
// made by the superuser.
void TestDocumentFile::writeKeepsFileIdentity()
{
#ifdef Q_OS_WIN
    // On Windows: its creation time, which ReplaceFileW carries over to the
    // new file, and its names, which the writing in place keeps.
    QFETCH(Identity, identity);
    const QString file = path("autorun.inf");
    putBytes(file, QByteArray(21 << 10, 'e'));
    QStringList names{file};
    if (identity == Identity::HardLinks) {
        names << path("second.inf");
        QVERIFY(hardLink(file, names.last()));
    }
    // The file's record, with its creation time and number of names.
    const auto recordOf = [](const QString &name) {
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
    };
    const auto createdAt = [&](const QString &name) {
        const FILETIME time = recordOf(name).ftCreationTime;
        return quint64(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    };
    // A creation time long past, which a new file would not have.
    const quint64 longAgo = 0x01C07385C89DC000; // 2001-01-01
    {
        const QString native = nativeAbsolute(file);
        const HANDLE handle =
            CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()), FILE_WRITE_ATTRIBUTES, 0,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(handle != INVALID_HANDLE_VALUE);
        const FILETIME time{DWORD(longAgo), DWORD(longAgo >> 32)};
        const bool set = SetFileTime(handle, &time, nullptr, nullptr);
        CloseHandle(handle);
        QVERIFY(set);
    }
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
#else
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
    const auto set = [](const QString &name, mode_t mode, uid_t owner, gid_t group) {
        const QByteArray native = QFile::encodeName(name);
        return ::chown(native.constData(), owner, group) == 0 &&
               ::chmod(native.constData(), mode) == 0;
    };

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
        switch (identity) {
        case Identity::SharedGroup:
            saverSaves = set(folder, 0777, 0, 0) && set(file, 0664, OtherUser, SharedGroup);
            break;
        case Identity::HardLinks:
            names << folder + "/second.inf";
            if (::link(QFile::encodeName(file).constData(),
                       QFile::encodeName(names.last()).constData()) != 0)
                return {"<no hard link>"};
            break;
        case Identity::ReadOnlyFolder:
            saverSaves = set(file, 0644, Saver, Saver) && set(folder, 0555, 0, 0);
            break;
        case Identity::StickyFolder:
            saverSaves = set(folder, 01777, 0, 0) && set(file, 0666, OtherUser, OtherUser);
            break;
        case Identity::OwnFile:
            if (::chmod(QFile::encodeName(file).constData(), 0640) != 0 ||
                ::setxattr(QFile::encodeName(file).constData(), "user.vendaro", "kept", 4, 0) != 0)
                return {"<skip> the file system here takes no extended attributes"};
            break;
        case Identity::AccessList: {
            const QByteArray acl = accessList();
            if (::setxattr(QFile::encodeName(file).constData(), "system.posix_acl_access",
                           acl.constData(), size_t(acl.size()), 0) != 0)
                return {"<skip> the file system here takes no access lists"};
            break;
        }
        case Identity::NoRoom:
            break;
        }
        if (identity != Identity::OwnFile && identity != Identity::HardLinks &&
            identity != Identity::AccessList && identity != Identity::NoRoom && !saverSaves)
            return {"<files could not be given to other users>"};
        QStringList before;
        for (const QString &name : std::as_const(names))
            before << identityOf(name);
        // The saver's own data folder, where a save in place keeps its backup.
        const QString data = path("data");
        if (!QDir().mkpath(data) || (saverSaves && !set(data, 0700, Saver, Saver)))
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

#endif
}

void TestDocumentFile::linkOfAnotherUserInASharedFolder_data()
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
void TestDocumentFile::linkOfAnotherUserInASharedFolder()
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

void TestDocumentFile::saveWritesTheFileOpenRead_data()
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
void TestDocumentFile::saveWritesTheFileOpenRead()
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
void TestDocumentFile::linkPlantedDuringSavesNeverLeadsThem()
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

// While one copy of the program holds its temporary file, another finds it
// locked, from the write until the file is let go.
void TestDocumentFile::privateFileStaysLockedUntilReleased()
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

// A document saved through a link goes to the file the link names, as the
// user chose it; the link stays.
void TestDocumentFile::documentLinkIsFollowed()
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

void TestDocumentFile::privateFileReplacesLink_data()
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
void TestDocumentFile::privateFileReplacesLink()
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

void TestDocumentFile::temporaryFolderIsPrivate()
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

// Every real-world file is read byte for byte, and opened and saved again
// gives its bytes back with CR LF line ends. The two UTF-16 files are
// converted; no other file holds a zero byte.
void TestDocumentFile::corpusRoundTrip()
{
    if (const QString missing = corpusMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QDir corpus = corpusFolder();
    const QStringList names = corpus.entryList({QStringLiteral("*.inf")}, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());

    const QStringList converted{QStringLiteral("007.inf"), QStringLiteral("026.inf")};
    const auto withoutLineEnds = [](QByteArray bytes) {
        return bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    };
    for (const QString &name : names) {
        const QByteArray raw = rawBytes(corpus.filePath(name));
        const QByteArray taken = readDocumentFile(corpus.filePath(name));
        const QByteArray document = editorToDocument(documentToEditor(taken));

        // Every CR is followed by LF and every LF follows a CR.
        for (qsizetype i = 0; i < document.size(); ++i) {
            if (document[i] == '\r')
                QVERIFY2(i + 1 < document.size() && document[i + 1] == '\n', qPrintable(name));
            if (document[i] == '\n')
                QVERIFY2(i > 0 && document[i - 1] == '\r', qPrintable(name));
        }
        if (converted.contains(name)) {
            QVERIFY2(raw.startsWith("\xFF\xFE") && raw.contains('\0'), qPrintable(name));
            const QString text = QString::fromUtf16(
                reinterpret_cast<const char16_t *>(raw.constData() + 2), (raw.size() - 2) / 2);
            QCOMPARE(withoutLineEnds(document), withoutLineEnds(encodeCp1250(text)));
            QVERIFY(document.startsWith("; Created by "));
        } else {
            QVERIFY2(!raw.contains('\0'), qPrintable(name));
            QCOMPARE(taken, raw);
            QCOMPARE(withoutLineEnds(document), withoutLineEnds(raw));
            QCOMPARE(document.count("\r\n"), raw.count('\n') + raw.count('\r') - raw.count("\r\n"));
        }

        writeDocumentFile(path("autorun.inf"), document);
        QCOMPARE(rawBytes(path("autorun.inf")), document);
        QCOMPARE(readDocumentFile(path("autorun.inf")), document);
    }
}

// A relative name whose current folder was removed: the message names the
// file as given, not "/autorun.inf".
void TestDocumentFile::saveInAVanishedCurrentFolderNamesTheFileAsGiven()
{
#ifdef Q_OS_WIN
    QSKIP("A current folder in use cannot be removed here");
#else
    const QString before = QDir::currentPath();
    const QString gone = path("gone");
    QVERIFY(QDir().mkpath(gone));
    QVERIFY(QDir::setCurrent(gone));
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QVERIFY(QDir(gone).removeRecursively());
    QString message;
    try {
        writeDocumentFile(QStringLiteral("autorun.inf"), "[autorun]\r\n");
    } catch (const FileError &error) {
        message = error.message();
    }
    QCOMPARE(message,
             QStringLiteral("Cannot create file \"autorun.inf\". No such file or directory"));
#endif
}

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
