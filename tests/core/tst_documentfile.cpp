/*
 * Checks reading and writing of documents and private files on real files, comparing exact bytes,
 * exact error messages and what is left in the folder. Each test starts in an empty temporary
 * folder, prepares it with small helpers that bypass the code under test, makes the call and then
 * looks at the disk again. Failures that need a process limit are provoked in a forked child,
 * which sends its message back through a pipe. The last test takes a folder of real-world files
 * through reading, writing and reading again.
 */
#include "main/codepage.h"
#include "main/documentfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vendaro;

namespace
{

// Reads past readDocumentFile, so its line-end conversion cannot hide a difference. An unreadable
// file gives a marker, which then shows up in the failed comparison.
QByteArray rawBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Opening with WriteOnly empties an existing file first. A failed check in here returns from this
// helper alone: the failure is recorded, but the calling test runs on.
void putBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Builds the path as the error messages show it. absoluteFilePath does not resolve links, so a
// linked file keeps the name it was given.
QString nativeAbsolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Hidden brings in temporary files with a leading dot, and System brings in links that lead
// nowhere. The default order is by name, so results can be compared with sorted lists.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Builds a UTF-16 file. `mark` is the first two bytes in file order: 0xFFFE starts the file with
// FF FE and gives little-endian text, other values give big-endian. For č, U+010D, the
// little-endian bytes are 0D 01.
QByteArray utf16(char16_t mark, const QString &text)
{
    QByteArray bytes;
    const bool little = mark == 0xFFFE;
    bytes += little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    // Goes unit by unit, so surrogates pass through unchanged, paired or not. The rows with broken
    // text depend on that.
    for (QChar c : text) {
        const char lo = char(c.unicode() & 0xFF);
        const char hi = char(c.unicode() >> 8);
        bytes += little ? lo : hi;
        bytes += little ? hi : lo;
    }
    return bytes;
}

// Runs `work` in a child process under the given limits and returns the
// message of the FileError it threw ("<no error>" when none).
QString messageInChild(rlim_t fileSizeLimit, bool noFreeDescriptor,
                       const std::function<void()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("<no pipe>");
    // The limits are set after the fork, in the child alone. They end with it and do not touch
    // later tests.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QByteArray message = "<no error>";
        if (fileSizeLimit != RLIM_INFINITY) {
            // Writing past the size limit raises this signal, which by default ends the process.
            // Once it is ignored, the write call fails with an error instead, and the code under
            // test can report it.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (noFreeDescriptor) {
            // The next descriptor would be this one: allow none above it.
            const int next = ::dup(0);
            ::close(next);
            rlimit limit;
            ::getrlimit(RLIMIT_NOFILE, &limit);
            // The limit is one above the highest number allowed. If dup gave 5, then 0 to 4 are
            // taken and a limit of 5 leaves none free. Descriptors already open, the pipe among
            // them, keep working.
            limit.rlim_cur = rlim_t(next);
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        try {
            work();
        } catch (const FileError &error) {
            message = error.message().toUtf8();
        }
        // The child then leaves by _exit, which skips exit handlers and does not flush output
        // buffers copied from the parent, so the test's output is not printed twice.
        [[maybe_unused]] auto written = ::write(channel[1], message.constData(), message.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray message;
    char buffer[512];
    ssize_t n;
    // The read returns 0 only when no write end is open any more. That is why the parent closes
    // its own copy first; otherwise this loop would wait for ever.
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        message.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has sent no usable message, so the signal's number is returned and
    // the caller's comparison shows it.
    if (!WIFEXITED(status))
        return QStringLiteral("<child ended by signal %1>").arg(WTERMSIG(status));
    return QString::fromUtf8(message);
}

} // namespace

class TestDocumentFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readFailures_data();
    void readFailures();
    void readRefusedWithoutPermission();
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
    void documentLinkIsFollowed();
    void privateFileReplacesLink_data();
    void privateFileReplacesLink();
    void temporaryFolderIsPrivate();

    void corpusRoundTrip();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};

void TestDocumentFile::init()
{
    // Qt Test calls init before each test function and again for each data row. Assigning a new
    // folder destroys the old object, which removes its folder and contents, so no row sees files
    // of an earlier one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestDocumentFile::readFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << "autorun.inf"
                                  << "No such file or directory";
    QTest::newRow("missing folder") << "gone/autorun.inf"
                                    << "No such file or directory";
    // On Linux, opening a directory for reading succeeds and only the read fails. The reader must
    // still report this as a file it cannot open.
    QTest::newRow("directory in the file's place") << "folder"
                                                   << "Is a directory";
    QTest::newRow("file in the folder's place") << "plain/autorun.inf"
                                                << "Not a directory";
}

void TestDocumentFile::readFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    // Every row gets both the folder and the plain file, though it uses at most one of them.
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    putBytes(path("plain"), "x");
    try {
        readDocumentFile(path(name));
        // Reached only when nothing was thrown. QFAIL records the failure and returns, so a
        // missing error cannot pass unnoticed.
        QFAIL("no error");
    } catch (const FileError &error) {
        QCOMPARE(
            error.message(),
            QStringLiteral("Cannot open file \"%1\". %2").arg(nativeAbsolute(path(name)), reason));
    }
}

void TestDocumentFile::readRefusedWithoutPermission()
{
    if (::geteuid() == 0)
        QSKIP("Permission bits do not stop the superuser");
    putBytes(path("autorun.inf"), "[autorun]");
    QFile::setPermissions(path("autorun.inf"), QFileDevice::WriteOwner);
    // The try block below would pass silently if nothing were thrown, so this line first makes
    // sure of the error. The second call is there to get at its message.
    QVERIFY_THROWS_EXCEPTION(FileError, readDocumentFile(path("autorun.inf")));
    try {
        readDocumentFile(path("autorun.inf"));
    } catch (const FileError &error) {
        QVERIFY(error.message().endsWith(u"\". Permission denied"));
    }
}

// A file holding no zero byte is taken byte for byte, whatever it starts
// with. One holding zero bytes is taken only as UTF-16 with a byte-order
// mark whose every character fits the code page; any other is refused.
void TestDocumentFile::zeroBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("document"); // empty with refused
    QTest::addColumn<bool>("refused");

    // The length is given because a QByteArray made from a plain C string would stop at the zero
    // byte and lose it.
    QTest::newRow("zero byte in single-byte text")
        << QByteArray("Open=a\0b", 8) << QByteArray() << true;
    // The zero byte stands at offset 300000, so a check of just the start of the file would miss
    // it.
    QTest::newRow("zero byte after a long text")
        << QByteArray(QByteArray(300000, 'a') + '\0') << QByteArray() << true;
    // The lone LF and the final lone CR both become CR LF, and ť becomes byte 9D. The mark itself
    // is dropped.
    QTest::newRow("UTF-16 LE") << utf16(0xFFFE,
                                        QStringLiteral(u"[autorun]\r\nLabel=Spustiť\nIcon=x\r"))
                               << QByteArray("[autorun]\r\nLabel=Spusti\x9D\r\nIcon=x\r\n")
                               << false;
    // The expected text is split after \xE8 because the escape would otherwise take in the
    // following "a" as one more hex digit.
    QTest::newRow("UTF-16 BE") << utf16(0xFEFF, QStringLiteral(u"Label=čaj\r\n"))
                               << QByteArray("Label=\xE8"
                                             "aj\r\n")
                               << false;
    // Windows-1250 assigns no character to bytes 81 and 98. U+0081 and U+0098 are mapped to the
    // bytes of the same value, so they count as fitting the code page.
    QTest::newRow("UTF-16 with the undefined bytes' characters")
        << utf16(0xFFFE, QString(QChar(0x81)) + QChar(0x98)) << QByteArray("\x81\x98") << false;
    QTest::newRow("UTF-16 mark alone holds no zero byte")
        << QByteArray("\xFF\xFE") << QByteArray("\xFF\xFE")
        << false; // no zero byte: taken as it is
    // The "a" matters: its bytes 61 00 supply the zero that makes the reader treat the file as
    // UTF-16. The bytes of 中, 2D 4E, hold none.
    QTest::newRow("UTF-16 with a character the code page lacks")
        << utf16(0xFFFE, QStringLiteral(u"a中")) << QByteArray() << true;
    // Converted, this character would put a zero byte into the document, which a document may not
    // hold.
    QTest::newRow("UTF-16 with U+0000")
        << utf16(0xFFFE, QString(u'a' + QChar(0) + u'b')) << QByteArray() << true;
    QTest::newRow("UTF-16 with a surrogate pair")
        << utf16(0xFFFE, QStringLiteral(u"a") + QString::fromUtf8("\xF0\x9F\x98\x80"))
        << QByteArray() << true;
    QTest::newRow("UTF-16 with an unpaired surrogate")
        << utf16(0xFFFE, QString(u'a' + QChar(0xD800))) << QByteArray() << true;
    // The file is FF FE 61 00 62 00 63: seven bytes, the last of them half a character.
    QTest::newRow("UTF-16 of odd length")
        << QByteArray(utf16(0xFFFE, QStringLiteral(u"ab")) + 'c') << QByteArray() << true;
    QTest::newRow("UTF-16 without a mark") << QByteArray("a\0b\0", 4) << QByteArray() << true;
    QTest::newRow("UTF-8 mark stays as characters")
        << QByteArray("\xEF\xBB\xBF[autorun]\n") << QByteArray("\xEF\xBB\xBF[autorun]\r\n")
        << false;
    // The bytes are FF FE 41 42 0A. Without a zero byte the mark means nothing, and only the line
    // end changes.
    QTest::newRow("UTF-16 mark on zero-free text stays as characters") << QByteArray("\xFF\xFE"
                                                                                     "AB\n")
                                                                       << QByteArray("\xFF\xFE"
                                                                                     "AB\r\n")
                                                                       << false;
    QTest::newRow("empty file") << QByteArray("") << QByteArray("") << false;
}

void TestDocumentFile::zeroBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, document);
    QFETCH(bool, refused);
    putBytes(path("autorun.inf"), file);
    try {
        const QByteArray taken = readDocumentFile(path("autorun.inf"));
        // Getting here means no error was thrown, so a row that expects a refusal fails and shows
        // the bytes that were taken.
        QVERIFY2(!refused, taken.constData());
        QCOMPARE(taken, document);
    } catch (const FileError &error) {
        QVERIFY2(refused, qPrintable(error.message()));
        // One message serves all refusals, whether the mark is missing, the length is odd or a
        // character does not fit.
        QCOMPARE(error.message(),
                 QStringLiteral("Cannot open file \"%1\". The file holds zero bytes, so it is not "
                                "a single-byte text file")
                     .arg(nativeAbsolute(path("autorun.inf"))));
    }
}

void TestDocumentFile::systemReasonIsTrimmed()
{
    QCOMPARE(systemReason(ENOENT), QStringLiteral("No such file or directory"));
    QCOMPARE(systemReason(EISDIR), QStringLiteral("Is a directory"));
    // 0 and 9999 are not errors a failed call would report, yet they must still give a text.
    // Messages may add their own full stop after the reason, so it must not end in one.
    for (int error : {EACCES, ENOSPC, EFBIG, EMFILE, 0, 9999}) {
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
    // Much shorter than the first text, so any bytes left from it would show.
    writeDocumentFile(path("autorun.inf"), "x");
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray("x"));
    writeDocumentFile(path("autorun.inf"), "");
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray());
    QCOMPARE(folderEntries(m_dir->path()), QStringList{"autorun.inf"});

    // A relative path is taken from the current folder.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    writeDocumentFile("Autorun", "[autorun]\r\n");
    // The current folder belongs to the whole process. It is put back before the comparison,
    // because a failed QCOMPARE leaves the function at once.
    QDir::setCurrent(previous);
    QCOMPARE(rawBytes(path("Autorun")), QByteArray("[autorun]\r\n"));
}

void TestDocumentFile::writeFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("directory at the path") << "folder"
                                           << "Is a directory";
    QTest::newRow("missing folder") << "gone/autorun.inf"
                                    << "No such file or directory";
    QTest::newRow("file in the folder's place") << "plain/autorun.inf"
                                                << "Not a directory";
}

void TestDocumentFile::writeFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    putBytes(path("plain"), "earlier");
    // Both writers have the same signature and must fail alike. The second runs in the folder the
    // first one left, so a stray file from either breaks the checks below.
    for (const auto write : {&writeDocumentFile, &writePrivateFile}) {
        try {
            write(path(name), "[autorun]\r\n");
            QFAIL("no error");
        } catch (const FileError &error) {
            QCOMPARE(error.message(), QStringLiteral("Cannot create file \"%1\". %2")
                                          .arg(nativeAbsolute(path(name)), reason));
        }
        // The entries are as prepared: no temporary file remains and the missing folder "gone" was
        // not created.
        QCOMPARE(folderEntries(m_dir->path()), (QStringList{"folder", "plain"}));
        QVERIFY(folderEntries(path("folder")).isEmpty());
        QCOMPARE(rawBytes(path("plain")), QByteArray("earlier"));
    }
}

void TestDocumentFile::writeRefusedWithoutPermission_data()
{
    QTest::addColumn<bool>("lockFile"); // else the folder
    QTest::newRow("read-only file") << true;
    QTest::newRow("folder without write right") << false;
}

void TestDocumentFile::writeRefusedWithoutPermission()
{
    QFETCH(bool, lockFile);
    if (::geteuid() == 0)
        QSKIP("Permission bits do not stop the superuser");
    putBytes(path("autorun.inf"), "earlier");
    // The two rows need different care. Replacing a file by renaming needs write right on its
    // folder only, so a writer working that way must look at the file's own rights too in order to
    // refuse a read-only one.
    const QString locked = lockFile ? path("autorun.inf") : m_dir->path();
    const auto rights = QFile::permissions(locked);
    // The execute right stays so that, when the folder is the locked one, the file in it can still
    // be reached.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString message;
    try {
        writeDocumentFile(path("autorun.inf"), "new");
    } catch (const FileError &error) {
        message = error.message();
    }
    // Rights come back before any check. A failed check returns early, and the temporary folder
    // could not be emptied without its write right.
    QFile::setPermissions(locked, rights);
    QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". Permission denied")
                          .arg(nativeAbsolute(path("autorun.inf"))));
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray("earlier"));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{"autorun.inf"});
}

void TestDocumentFile::writeFailingPartWayKeepsEarlierFile_data()
{
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("over an earlier file") << true;
    QTest::newRow("new file") << false;
}

// A file-size limit makes the write stop part-way, as a full disk would.
void TestDocumentFile::writeFailingPartWayKeepsEarlierFile()
{
    QFETCH(bool, earlierFile);
    if (earlierFile)
        putBytes(path("autorun.inf"), "earlier");
    // With a limit of 4096 bytes, the start of these 100000 fits and the rest does not, so the
    // failure comes after data has reached the disk.
    const QByteArray big(100000, 'x');
    for (const auto write : {&writeDocumentFile, &writePrivateFile}) {
        const QString message =
            messageInChild(4096, false, [&] { write(path("autorun.inf"), big); });
        // A failure during writing has a fixed text without path or system reason, unlike a
        // failure to create the file.
        QCOMPARE(message, QStringLiteral("Stream write error"));
        // The child worked in the same folder, so the parent sees what it left: the earlier file
        // untouched or nothing at all, and no half-written temporary file.
        QCOMPARE(folderEntries(m_dir->path()),
                 earlierFile ? QStringList{"autorun.inf"} : QStringList{});
        if (earlierFile)
            QCOMPARE(rawBytes(path("autorun.inf")), QByteArray("earlier"));
    }
}

void TestDocumentFile::writeWithoutRoomForTemporaryFile()
{
    putBytes(path("autorun.inf"), "earlier");
    // RLIM_INFINITY switches the size limit off, so the lack of descriptors is the only obstacle.
    // The writer cannot open even one file and must fail before it touches the earlier content.
    const QString message =
        messageInChild(RLIM_INFINITY, true, [&] { writeDocumentFile(path("autorun.inf"), "new"); });
    QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". Too many open files")
                          .arg(nativeAbsolute(path("autorun.inf"))));
    QCOMPARE(rawBytes(path("autorun.inf")), QByteArray("earlier"));
    QCOMPARE(folderEntries(m_dir->path()), QStringList{"autorun.inf"});
}

void TestDocumentFile::writeKeepsPermissions()
{
    // A replacement file would start with default rights, so the earlier ones have to be carried
    // over. 0604, which gives the group less than others, is unlikely to come out by chance.
    for (mode_t mode : {0640, 0755, 0604}) {
        putBytes(path("autorun.inf"), "earlier");
        QCOMPARE(::chmod(QFile::encodeName(path("autorun.inf")).constData(), mode), 0);
        writeDocumentFile(path("autorun.inf"), "new");
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path("autorun.inf")).constData(), &st), 0);
        // The mask 07777 drops the file type and keeps the permission bits with set-user,
        // set-group and sticky.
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
}

// A document saved through a link goes to the file the link names, as the
// user chose it; the link stays.
void TestDocumentFile::documentLinkIsFollowed()
{
    putBytes(path("real.inf"), "earlier");
    QVERIFY(QFile::link(path("real.inf"), path("autorun.inf")));
    // Renaming a new file over this path would replace the link itself, so the writer has to find
    // the link's target first and write there.
    writeDocumentFile(path("autorun.inf"), "new");
    QCOMPARE(rawBytes(path("real.inf")), QByteArray("new"));
    QVERIFY(QFileInfo(path("autorun.inf")).isSymLink());
    QCOMPARE(folderEntries(m_dir->path()), (QStringList{"autorun.inf", "real.inf"}));
}

void TestDocumentFile::privateFileReplacesLink_data()
{
    QTest::addColumn<QString>("linkTarget");
    QTest::newRow("link to a file") << "victim";
    // Writing through this link would create "absent", so the test also checks that the name still
    // does not exist.
    QTest::newRow("link to nothing") << "absent";
    QTest::newRow("link to a folder") << "folder";
}

// Someone else's link at the private file's path must never lead the write
// elsewhere.
void TestDocumentFile::privateFileReplacesLink()
{
    QFETCH(QString, linkTarget);
    putBytes(path("victim"), "victim's");
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    QVERIFY(QFile::link(path(linkTarget), path("autorun.ini")));
    writePrivateFile(path("autorun.ini"), "[autorun]\r\n");
    const QFileInfo written(path("autorun.ini"));
    // isFile follows links, so it would also be true for a link to "victim". The link check has to
    // come with it.
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    QCOMPARE(rawBytes(path("autorun.ini")), QByteArray("[autorun]\r\n"));
    QCOMPARE(rawBytes(path("victim")), QByteArray("victim's"));
    QVERIFY(!QFileInfo::exists(path("absent")));
    QVERIFY(folderEntries(path("folder")).isEmpty());
}

void TestDocumentFile::temporaryFolderIsPrivate()
{
    // A variable that is not set gives a null array, one set to nothing gives an empty one. The
    // difference decides below whether it is removed or set again.
    const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
    // The folder is limited to its owner explicitly, so the test does not rely on the rights it
    // was created with.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    const QString folder = temporaryFolder();
    if (previous.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", previous);
    QCOMPARE(folder, m_dir->path() + u'/');

    // Asked again under the environment the test was started with. Whichever folder is chosen, it
    // must exist, belong to the effective user and give group and others no rights.
    const QString current = temporaryFolder();
    QVERIFY(current.endsWith(u'/'));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(current).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_mode & 077, mode_t(0)); // no rights for others
    QCOMPARE(st.st_uid, ::geteuid());
}

// Every real-world file opened and saved again gives its bytes back with CR
// LF line ends. The two UTF-16 files are converted; no other file holds a
// zero byte.
void TestDocumentFile::corpusRoundTrip()
{
    const QDir corpus(QStringLiteral(VENDARO_CORPUS_DIR));
    if (!corpus.exists())
        QSKIP("The folder of real-world autorun.inf files is absent");
    const QStringList names = corpus.entryList({QStringLiteral("*.inf")}, QDir::Files, QDir::Name);
    // An absent folder skips the test, but one that is there without any matching file fails it,
    // so an empty run does not count as a pass.
    QVERIFY(!names.isEmpty());

    const QStringList converted{QStringLiteral("007.inf"), QStringLiteral("026.inf")};
    // Takes its argument by value because replace changes the array in place, and the callers
    // still need the original.
    const auto withoutLineEnds = [](QByteArray bytes) {
        return bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
    };
    for (const QString &name : names) {
        const QByteArray raw = rawBytes(corpus.filePath(name));
        const QByteArray document = readDocumentFile(corpus.filePath(name));

        // Every CR is followed by LF and every LF follows a CR.
        for (qsizetype i = 0; i < document.size(); ++i) {
            if (document[i] == '\r')
                QVERIFY2(i + 1 < document.size() && document[i + 1] == '\n', qPrintable(name));
            if (document[i] == '\n')
                QVERIFY2(i > 0 && document[i - 1] == '\r', qPrintable(name));
        }
        if (converted.contains(name)) {
            QVERIFY2(raw.startsWith("\xFF\xFE") && raw.contains('\0'), qPrintable(name));
            // Skips the two bytes of the mark and counts in units of two bytes. The result is
            // encoded separately below to check the reader's own conversion.
            const QString text = QString::fromUtf16(
                reinterpret_cast<const char16_t *>(raw.constData() + 2), (raw.size() - 2) / 2);
            QCOMPARE(withoutLineEnds(document), withoutLineEnds(encodeCp1250(text)));
            QVERIFY(document.startsWith("; Created by "));
        } else {
            QVERIFY2(!raw.contains('\0'), qPrintable(name));
            QCOMPARE(withoutLineEnds(document), withoutLineEnds(raw));
            // CR LF pairs are counted in both single counts, so they are taken off once. Raw
            // "a\r\nb\nc\r" has two LF, two CR and one pair, which gives three line ends.
            QCOMPARE(document.count("\r\n"), raw.count('\n') + raw.count('\r') - raw.count("\r\n"));
        }

        writeDocumentFile(path("autorun.inf"), document);
        QCOMPARE(rawBytes(path("autorun.inf")), document);
        // Reading the saved file must change nothing more: text that already has CR LF line ends
        // passes through the reader as it is.
        QCOMPARE(readDocumentFile(path("autorun.inf")), document);
    }
}

QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
