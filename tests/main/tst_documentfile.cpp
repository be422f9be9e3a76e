// Reading and writing the document's file: what is refused and why, the
// exact bytes written, a write that fails part-way, the real-world files.
#include "main/codepage.h"
#include "main/documentfile.h"
#include "main/documenttext.h"
#include "main/privatefile.h"
#include "support/files.h"
#include "support/foldersuite.h"
#include "support/reasons.h"
#include "support/sizelimit.h"
#include "support/suite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstring>

#ifdef Q_OS_WIN
#include <QProcess>

#include <windows.h>
#else
#include "support/child.h"
#include "support/users.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
// The program that holds a file open, its path given by CMake
// (vendaro_test_paths).
extern const char HOLD_FILE[];
#endif

using namespace vendaro;
using namespace testing;

namespace
{

// Spells out a UTF-16 file: the mark, then two bytes for each code unit. The mark is given as its
// bytes stand in the file, so 0xFFFE means FF FE, little-endian, and any other value gives
// big-endian. "č" (U+010D) becomes 0D 01 after FF FE and 01 0D after FE FF.
QByteArray utf16(char16_t mark, const QString &text)
{
    QByteArray bytes;
    const bool little = mark == 0xFFFE;
    bytes += little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    // Goes by code unit and checks nothing, so a surrogate pair gives four bytes and an unpaired
    // surrogate is written as it is, which the refusal rows need.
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
    // The limit is set in the child alone, since the test process itself still needs descriptors
    // to compare files afterwards.
    const QStringList report = inChild([&] {
        // A distinct text, so that a failure to set up the limit is not mistaken for a save that
        // went through.
        if (!leaveNoFreeDescriptor())
            return QStringList{"<descriptors could not be limited>"};
        work();
        return QStringList();
    });
    // Work that throws nothing returns an empty list, and the default value then supplies "<no
    // error>".
    return report.value(0, QStringLiteral("<no error>"));
}
#endif

} // namespace

#ifdef Q_OS_WIN
// Lets Hold travel through a QVariant, which addColumn and QFETCH rely on. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Hold)
#endif

class TestDocumentFile : public FolderSuite
{
    Q_OBJECT

private slots:
    void readFailures_data();
    void readFailures();
    void readRefusedWithoutPermission();
    void readRefusesWhatIsNoFile_data();
    void readRefusesWhatIsNoFile();
    void readRefusesWhatTheEditorCannotHold();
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
    void saveInAVanishedCurrentFolderNamesTheFileAsGiven();
    void corpusRoundTrip();
};

void TestDocumentFile::readFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // The names refer to what readFailures sets up: "folder" is a directory and "plain" an
    // ordinary file, while "gone" and "autorun.inf" are never made.
    QTest::newRow("missing file") << "autorun.inf" << reason(MissingFile);
    QTest::newRow("missing folder") << "gone/autorun.inf" << reason(MissingFolder);
    QTest::newRow("directory in the file's place") << "folder" << reason(IsFolder);
    QTest::newRow("file in the folder's place") << "plain/autorun.inf" << reason(FileOnTheWay);
}

void TestDocumentFile::readFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // mkdir fails when the folder already exists, so each row depends on starting with an empty
    // test folder.
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    putBytes(path("plain"), "x");
    try {
        readDocumentFile(path(name));
        // QFAIL records the failure and returns from the method; it throws nothing that the
        // handler below would take for the expected error.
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
    // The owner may write but not read, so the file is found and only the opening for reading is
    // refused.
    QFile::setPermissions(path("autorun.inf"), QFileDevice::WriteOwner);
    // Makes sure that an error is thrown at all. The second call below only looks at its text, and
    // without this line it would pass silently if nothing were thrown.
    QVERIFY_THROWS_EXCEPTION(FileError, readDocumentFile(path("autorun.inf")));
    try {
        readDocumentFile(path("autorun.inf"));
    } catch (const FileError &error) {
        QVERIFY(error.message().endsWith(u"\". Permission denied"));
    }
#endif
}

// The kinds of path that exist but are no regular file. The type is declared to Qt's meta-type
// system below so that it can be a column of test data.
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
    // Stays empty if the read throws nothing, and an empty message fails the comparison at the
    // end.
    QString message;
    try {
        readDocumentFile(target);
    } catch (const FileError &error) {
        message = error.message();
    }
    const QStringList report{message};
#else
    QString target;
    // Minus one means that no socket was opened, which the clean-up after the switch goes by.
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
        // The name must be strictly shorter than sun_path, so that at least one zero of the
        // cleared address remains to end it. A test folder with a very long path fails here
        // instead of overrunning the array.
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        // Binding is what creates the socket's entry in the folder.
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        QCOMPARE(::listen(socket, 1), 0);
        break;
    }
    case Special::Device:
        target = QStringLiteral("/dev/zero");
        break;
    case Special::Terminal:
        target = QStringLiteral("/dev/tty");
        // The path can be absent on some systems, and the error would then be about a missing file
        // rather than a special one.
        if (!QFileInfo::exists(target))
            QSKIP("This system has no /dev/tty");
        break;
    }
    // If the read is wrongly let through and ends, "<read>" comes back and fails the comparison.
    const QStringList report = inChild([&] {
        readDocumentFile(target);
        return QStringList{"<read>"};
    });
    // Closed only once the child has reported, so the socket is still listening while the child
    // tries to read it.
    if (socket >= 0)
        ::close(socket);
#endif
    // All the kinds share one wording, so the row decides only which path is named.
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
        // The inner block closes the file before it is read.
        QFile huge(path("huge.inf"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Resizing sets the length without writing data. The cast comes before the shift because
        // 16 << 30 is 2 to the power 34, too large for a 32-bit int.
        if (!huge.resize(qint64(16) << 30))
            QSKIP("The file system here takes no sparse file of 16 GiB");
    }
    QVERIFY_THROWS_EXCEPTION(FileError, readDocumentFile(path("huge.inf")));
    try {
        readDocumentFile(path("huge.inf"));
    } catch (const FileError &error) {
        // Unlike the other refusals to read, this message carries neither the path nor "Cannot
        // open file".
        QCOMPARE(error.message(), QStringLiteral("Text exceeds memo capacity"));
    }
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
    // The document column is empty both for a refusal and for an empty file, so it is the refusal
    // column that tells the two apart.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("document"); // empty when refused
    QTest::addColumn<QString>("refusal");     // the reason, or none

    // The length is given because a QByteArray made from a bare literal would end at the zero; the
    // 8 bytes are "Open=a", the zero and "b".
    QTest::newRow("zero byte in single-byte text")
        << QByteArray("Open=a\0b", 8) << QByteArray() << NulReason;
    // The only zero comes after 300000 other bytes, so looking at the beginning of the file is not
    // enough to accept it.
    QTest::newRow("zero byte after a long text")
        << QByteArray(QByteArray(300000, 'a') + '\0') << QByteArray() << NulReason;
    // The three kinds of line end, CR LF, LF and CR, come through unchanged; reading converts
    // characters only.
    QTest::newRow("UTF-16 LE") << utf16(0xFFFE,
                                        QStringLiteral(u"[autorun]\r\nLabel=Spustiť\nIcon=x\r"))
                               << QByteArray("[autorun]\r\nLabel=Spusti\x9D\nIcon=x\r")
                               << QString();
    // The literal is split after \xE8 because "a" is a hexadecimal digit and would otherwise be
    // read as part of the escape.
    QTest::newRow("UTF-16 BE") << utf16(0xFEFF, QStringLiteral(u"Label=čaj\r\n"))
                               << QByteArray("Label=\xE8"
                                             "aj\r\n")
                               << QString();
    // U+0081 and U+0098 are stored as the bytes 81 00 and 98 00, so the file does hold zeros and
    // is converted, each character to the byte of the same value.
    QTest::newRow("UTF-16 with the undefined bytes' characters")
        << utf16(0xFFFE, QString(QChar(0x81)) + QChar(0x98)) << QByteArray("\x81\x98") << QString();
    QTest::newRow("UTF-16 mark alone holds no zero byte")
        << QByteArray("\xFF\xFE") << QByteArray("\xFF\xFE")
        << QString(); // no zero byte: taken as it is
    // The "a" matters: its high byte is the zero that makes the file be treated as UTF-16. "中"
    // alone is 2D 4E, which holds no zero, and the file would be taken byte for byte.
    QTest::newRow("UTF-16 with a character the code page lacks")
        << utf16(0xFFFE, QStringLiteral(u"a中")) << QByteArray() << Utf16Reason;
    // A real U+0000 inside valid UTF-16 is reported as a NUL character, not as a character that
    // the code page lacks.
    QTest::newRow("UTF-16 with U+0000")
        << utf16(0xFFFE, QString(u'a' + QChar(0) + u'b')) << QByteArray() << NulReason;
    QTest::newRow("UTF-16 with a surrogate pair")
        << utf16(0xFFFE, QStringLiteral(u"a") + QString::fromUtf8("\xF0\x9F\x98\x80"))
        << QByteArray() << Utf16Reason;
    QTest::newRow("UTF-16 with an unpaired surrogate")
        << utf16(0xFFFE, QString(u'a' + QChar(0xD800))) << QByteArray() << Utf16Reason;
    // The mark and two letters make 6 bytes, and the added "c" makes 7, which leaves half a code
    // unit at the end.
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
        // Reaching this line means that the file was accepted, so a row that expects a refusal
        // fails here, showing what was read. The handler checks the opposite case.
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
    // The lists include 0, which is no error, as well as a number chosen to be far out of the way.
    // Even these must give some text, without the closing stop, space or line break a system text
    // may have, since the reason ends the message shown.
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
    // One byte over a longer file: anything left of the earlier content would show up behind the
    // "x".
    writeDocumentFile(path("autorun.inf"), "x");
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray("x"));
    writeDocumentFile(path("autorun.inf"), "");
    // Saving an empty text leaves an empty file rather than none; the listing below shows the file
    // still there, with nothing beside it.
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray());
    QCOMPARE(folderEntries(m_dir->path()), QStringList{"autorun.inf"});

    // A relative path is taken from the current folder.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back before anything is
    // compared. A failed comparison returns at once and would leave later tests in the wrong
    // folder.
    QDir::setCurrent(m_dir->path());
    writeDocumentFile("Autorun", "[autorun]\r\n");
    QDir::setCurrent(previous);
    QCOMPARE(rawBytes(path("Autorun")), QByteArray("[autorun]\r\n"));
}

void TestDocumentFile::writeFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // Unlike reading, a file that is not there yet is no failure, so only obstacles in the path
    // itself are listed.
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
    // Both writers must refuse with the same words. Each iteration also checks the folder, so the
    // second writer starts from the state that the first one met.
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
    // Points into nativeFile, which must therefore stay alive and unchanged while this is used.
    // The cast fits because wchar_t has 16 bits on Windows.
    const auto native = reinterpret_cast<const wchar_t *>(nativeFile.utf16());
    putBytes(file, "earlier");
    // Zero stands for the file held by another program, and selects that branch below.
    const DWORD attribute = hold == Hold::ReadOnly ? FILE_ATTRIBUTE_READONLY
                            : hold == Hold::Hidden ? FILE_ATTRIBUTE_HIDDEN
                            : hold == Hold::System ? FILE_ATTRIBUTE_SYSTEM
                                                   : 0;
    QProcess holder; // ended, should the test stop early, when it goes
    if (attribute != 0) {
        QVERIFY(SetFileAttributesW(native, attribute));
        // Reads the attribute back, so that a file system which ignores it is not taken for a save
        // that wrongly went through.
        QVERIFY(GetFileAttributesW(native) & attribute);
    } else {
        holder.start(QString::fromUtf8(HOLD_FILE), {nativeFile});
        // The holder prints "held" only after its open has succeeded, so waiting for the output
        // guarantees that the file is in use before the first write.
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
        // The holder reads its input until the end, so closing the channel makes it close the file
        // and exit with 0. This has to come before the content is read below, because the open
        // file is shared with no one.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(60000));
        QCOMPARE(holder.exitCode(), 0);
    }
    // Clears the attribute before the final checks; Windows does not delete a read-only file,
    // which would stand in the way of removing the folder.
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
    // Saver becomes the owner, so that the owner's bits set below are the ones that apply to it.
    // With an earlier file the folder stays writable for Saver, and the refusal must come from the
    // file's own missing write right.
    if (isSuperuser())
        QVERIFY(::chown(folder, Saver, Saver) == 0 &&
                (!earlierFile || ::chown(file, Saver, Saver) == 0));
    // Mode 0500 leaves the owner reading and, for the folder, entering, but no writing.
    QVERIFY(::chmod(earlierFile ? file : folder, 0500) == 0);
    const QStringList report = inChild([&] {
        // The change of user happens in the child, so the test process keeps the rights it needs
        // to undo the chmod.
        if (isSuperuser() && !becomeSaver())
            return QStringList{"<cannot become another user>"};
        writeDocumentFile(path("autorun.inf"), "new");
        return QStringList{"<written>"};
    });
    // Write permission returns before the first comparison, since a failed one leaves the method
    // and the folder could not be emptied afterwards.
    QVERIFY(::chmod(earlierFile ? file : folder, 0700) == 0);
    QCOMPARE(report, QStringList{QStringLiteral("Cannot create file \"%1\". Permission denied")
                                     .arg(nativeAbsolute(path("autorun.inf")))});
    // With no earlier file there must be none now either, and "<unreadable>" is what rawBytes
    // gives for a file that is not there.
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
    // Putting a new file in the place of the old one would separate the two names. Both must still
    // exist after the failure and both must read "earlier".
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
    // The names expected after each failed write, in alphabetical order. For a new file the list
    // stays empty, which means that not even a partial file may remain.
    QStringList names;
    if (earlierFile)
        names << "autorun.inf";
    if (secondName)
        names << "second.inf";
    // 100000 bytes against a limit of 4096: the file can be created and begun, and the failure
    // comes only while its content is being written.
    const QByteArray big(100000, 'x');
    for (const auto write : {&writeDocumentFile, &writePrivateFile}) {
        const QStringList report = underFileSizeLimit(4096, [&] {
            write(path("autorun.inf"), big);
            return QStringList{"<written>"};
        });
        // A failure during writing has its own fixed text without the path, unlike the refusals to
        // create the file.
        QCOMPARE(report, QStringList{QStringLiteral("Stream write error")});
        QCOMPARE(folderEntries(m_dir->path()), names);
        // as_const keeps the loop from detaching the shared list, which would copy it for nothing.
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
    // Here the file and its folder allow the save, and only the process has run out of
    // descriptors. The message must give that reason, and the earlier content must remain.
    const QString message =
        messageWithoutFreeDescriptor([&] { writeDocumentFile(path("autorun.inf"), "new"); });
    QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". Too many open files")
                          .arg(nativeAbsolute(path("autorun.inf"))));
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray("earlier"));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{"autorun.inf"});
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
    // Without any file the loop below would check nothing and the test would pass.
    QVERIFY(!names.isEmpty());

    const QStringList converted{QStringLiteral("007.inf"), QStringLiteral("026.inf")};
    // Takes its argument by value, so the caller's bytes stay whole. Dropping all CR and LF lets
    // contents be compared although the round trip rewrites the line ends.
    const auto withoutLineEnds = [](QByteArray bytes) {
        return bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    };
    for (const QString &name : names) {
        const QByteArray raw = rawBytes(corpus.filePath(name));
        const QByteArray taken = readDocumentFile(corpus.filePath(name));
        const QByteArray document = editorToDocument(documentToEditor(taken));

        // Every CR is followed by LF and every LF follows a CR.
        for (qsizetype i = 0; i < document.size(); ++i) {
            // Together the two checks rule out a lone CR and a lone LF, including a CR as the very
            // last byte and an LF as the very first.
            if (document[i] == '\r')
                QVERIFY2(i + 1 < document.size() && document[i + 1] == '\n', qPrintable(name));
            if (document[i] == '\n')
                QVERIFY2(i > 0 && document[i - 1] == '\r', qPrintable(name));
        }
        if (converted.contains(name)) {
            QVERIFY2(raw.startsWith("\xFF\xFE") && raw.contains('\0'), qPrintable(name));
            // Skips the two bytes of the mark and counts code units, not bytes: a file of 12 bytes
            // has (12 - 2) / 2 = 5. The units are read in the machine's own byte order, which has
            // to be little-endian to match the FF FE mark.
            const QString text = QString::fromUtf16(
                reinterpret_cast<const char16_t *>(raw.constData() + 2), (raw.size() - 2) / 2);
            QCOMPARE(withoutLineEnds(document), withoutLineEnds(encodeCp1250(text)));
            QVERIFY(document.startsWith("; Created by "));
        } else {
            QVERIFY2(!raw.contains('\0'), qPrintable(name));
            QCOMPARE(taken, raw);
            QCOMPARE(withoutLineEnds(document), withoutLineEnds(raw));
            // A CR LF is counted once as LF and once as CR, so one of the two is taken off again.
            // "a\r\nb\nc\r" has 2 LF, 2 CR and 1 CR LF, giving 2 + 2 - 1 = 3 line ends, each of
            // which must now be CR LF.
            QCOMPARE(document.count("\r\n"), raw.count('\n') + raw.count('\r') - raw.count("\r\n"));
        }

        // Every round saves over the file of the round before, so leftovers from a longer
        // predecessor would also be noticed.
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
    // Has to be asked for while the current folder still exists; it is the way back for the guard
    // below.
    const QString before = QDir::currentPath();
    const QString gone = path("gone");
    QVERIFY(QDir().mkpath(gone));
    QVERIFY(QDir::setCurrent(gone));
    // The checks below return from the method when they fail, and the guard goes back to the
    // earlier folder on those paths too.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    // POSIX lets a folder be removed while it is the current one; the process is then in a folder
    // that no longer has a path.
    QVERIFY(QDir(gone).removeRecursively());
    QString message;
    try {
        writeDocumentFile(QStringLiteral("autorun.inf"), "[autorun]\r\n");
    } catch (const FileError &error) {
        message = error.message();
    }
    // With no current folder the relative name cannot be made absolute, so it appears just as it
    // was passed in.
    QCOMPARE(message,
             QStringLiteral("Cannot create file \"autorun.inf\". No such file or directory"));
#endif
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
