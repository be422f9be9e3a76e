// Faults from outside the program, met through the windows as a user meets
// them: a save whose write stops part-way, a missing folder, a folder where
// the file should be, a temporary folder that cannot take the Edit command's
// file, and files that are huge or hold random bytes.
#include "main/documentfile.h"
#include "main/documenttext.h"
#include "support/files.h"
#include "support/lineends.h"
#include "support/program.h"
#include "support/reasons.h"
#include "support/sizelimit.h"
#include "support/suite.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#ifndef Q_OS_WIN
#include "support/child.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

extern const char EDIT_LOOP[]; // the path CMake gives (vendaro_test_paths)

using namespace vendaro;
using namespace testing;

namespace
{

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray randomBytes(qsizetype size, bool zeros, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes) {
        b = char(random.bounded(256));
        if (!zeros && b == 0)
            b = char(1 + random.bounded(255));
    }
    return bytes;
}

// Text lines of many lengths with all kinds of line ends and every byte value
// but zero, repeated to the size asked for.
QByteArray largeText(qsizetype size)
{
    QByteArray pattern;
    const char *const ends[] = {"\r\n", "\n", "\r"};
    for (int line = 0; line < 300; ++line) {
        pattern += "Label=";
        for (int i = 0; i < line * 7 % 211; ++i)
            pattern += char(1 + (line * 31 + i) % 255);
        pattern += ends[line % 3];
    }
    QByteArray bytes;
    bytes.reserve(size);
    while (bytes.size() + pattern.size() <= size)
        bytes += pattern;
    bytes += pattern.left(size - bytes.size());
    return bytes;
}

// Restores an environment variable when it goes out of scope.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const char *name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {
    }
    ~EnvironmentGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    const char *m_name;
    bool m_had;
    QByteArray m_value;
};

// Open is run by its button, OpenFromMenu by the menu command.
enum class Command { Save, Open, OpenFromMenu, Edit };

// Where the Edit command finds the folder for its temporary file.
#ifdef Q_OS_WIN
const char *const TemporaryFolderVariable = "TMP";
#else
const char *const TemporaryFolderVariable = "XDG_RUNTIME_DIR";
#endif

// The slow case, a test of its own under CTest (tests/faults/CMakeLists.txt).
const char *const HundredMegabytes = "100 MB of text with mixed line ends";

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(std::function<QByteArray()>)

class TestFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_dialogAnswer; // the path the file dialogs "choose"; "" cancels
    QStringList m_dialogsSeen;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Everything a failed command must leave as it found it.
    static QStringList state()
    {
        QStringList s;
        s << "document: " + QString::fromLatin1(Form1->documentBytes().toPercentEncoding())
          << QStringLiteral("view: %1")
                 .arg(Form1->view() == MainView::EditingView ? "editing" : "start")
          << "file name: " + documentState.currentFileName
          << QStringLiteral("needs a file name: %1").arg(documentState.needsFileName)
          << QStringLiteral("busy pointer: %1").arg(isBusyPointer());
        for (QLineEdit *e :
             {Form2->Edit1, Form2->Edit2, Form2->Edit3, Form2->Edit4, Form2->Edit5, Form2->Edit6})
            s << e->objectName() + ": " + e->text();
        s << QStringLiteral("CheckBox1: %1").arg(Form2->CheckBox1->isChecked())
          << QStringLiteral("RadioGroup1: %1").arg(TForm2::itemIndex(Form2->RadioGroup1))
          << QStringLiteral("RadioGroup2: %1").arg(TForm2::itemIndex(Form2->RadioGroup2));
        return s;
    }

    // The state a failed Save leaves: as it found it, but the next Save asks
    // for a name, so that the text can go elsewhere.
    static QStringList afterFailedSave(QStringList before)
    {
        before[3] = QStringLiteral("needs a file name: 1");
        return before;
    }

    // A document, a view, a file name and wizard answers that differ from
    // what the commands would put there.
    static void setScene(const QByteArray &document, MainView view, DocumentState fileState)
    {
        Form1->setView(view);
        Form1->setDocumentBytes(document);
        documentState = std::move(fileState);
        const QStringList answers{"a.exe", "a.ico", "Spustiť", "Disk", "Web", "b.exe"};
        const QList<QLineEdit *> fields{Form2->Edit1, Form2->Edit2, Form2->Edit3,
                                        Form2->Edit4, Form2->Edit5, Form2->Edit6};
        for (int i = 0; i < fields.size(); ++i)
            fields[i]->setText(answers[i]);
        Form2->CheckBox1->setChecked(false);
        TForm2::setItemIndex(Form2->RadioGroup1, 2);
        TForm2::setItemIndex(Form2->RadioGroup2, -1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The Edit command's temporary file goes to a runtime folder of the
        // test's own.
        usePrivateRuntimeFolder(path("runtime"));
        TForm1::setDialogRunner([this](QFileDialog *dialog) {
            m_dialogsSeen << dialog->windowTitle();
            return std::exchange(m_dialogAnswer, QString());
        });
    }
    void cleanupTestCase() { TForm1::setDialogRunner({}); }
    void init()
    {
        initProgram();
        m_dialogAnswer.clear();
        m_dialogsSeen.clear();
    }
    void cleanup() { cleanupProgram(); }

    // ---- A save whose write stops part-way ------------------------------------

    void saveStoppedPartWayKeepsTheEarlierFile_data()
    {
        QTest::addColumn<int>("limit");
        // A file with a second name is written in place, another one is
        // replaced by a new file written beside it.
        QTest::addColumn<bool>("secondName");
        // A limit as large as the document lets the write through.
        for (const bool secondName : {false, true})
            // 4096: room for the backup a write in place keeps.
            for (const int limit : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                    28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 4096})
                QTest::addRow("%s, file size limit %d",
                              secondName ? "written in place" : "replaced", limit)
                    << limit << secondName;
    }
    void saveStoppedPartWayKeepsTheEarlierFile()
    {
        QFETCH(int, limit);
        QFETCH(bool, secondName);
        const QByteArray document = "[autorun]\r\nOpen=setup.exe\r\nLabel=Disk\x8a\r\n";
        QCOMPARE(document.size(), 40);
        const QByteArray earlier = "[autorun]\r\nOpen=old.exe\r\n";
        const QString file = path("saved/autorun.inf");
        const QString second = path("saved/second.inf");
        QVERIFY(QDir().mkpath(path("saved")));
        QFile::remove(second);
        putBytes(file, earlier);
        QStringList names{"autorun.inf"};
        if (secondName) {
            QVERIFY(hardLink(file, second));
            names << "second.inf";
        }
        setScene(document, MainView::EditingView, {file, false});
        const QStringList before = state();

        const QStringList report = underFileSizeLimit(limit, [] {
            ErrorBoxes boxes;
            Form1->BitBtn2->click();
            return QStringList{boxes.texts.join(u'|')} + state();
        });

        // Written in place, the earlier text is first kept in a backup of
        // its own, which the limit holds too: a limit that the backup
        // exceeds refuses the save before anything is written.
        // The limit of Windows' file code fails a write as a full disk does,
        // and a new file that finds no room gives way to a write in place.
#ifdef Q_OS_WIN
        const bool backup = secondName || limit < document.size();
#else
        const bool backup = secondName;
#endif
        const bool fits = limit >= document.size() && (!backup || limit >= 1024);
        const QString refusal =
            backup && limit < 1024
                ? QStringLiteral("Cannot create file \"%1\". %2.")
                      .arg(native(file), reason({"File too large", 112 /* ERROR_DISK_FULL */}))
                : QStringLiteral("Stream write error.");
        QCOMPARE(report.value(0), fits ? QString() : refusal);
        QCOMPARE(report.mid(1), fits ? before : afterFailedSave(before));
        for (const QString &name : std::as_const(names))
            QCOMPARE(rawBytes(path("saved/" + name)), fits ? document : earlier);
        QCOMPARE(folderEntries(path("saved")), names);
    }

    // ---- A link put in the opened file's place ---------------------------------

    // In a folder another user owns (not sticky, so the system's rule for
    // links in shared folders does not hold there), that user swaps the file
    // the document came from for a link to one of the saver's own files,
    // between Open and Save. Save refuses the link instead of writing where
    // it leads, and nothing changes.
    void fileSwappedForALinkBetweenOpenAndSave()
    {
#ifdef Q_OS_WIN
        QSKIP("Links of other users and folder owners are POSIX here");
#else
        if (::geteuid() != 0)
            QSKIP("A folder and a link of another user need the superuser to be made");
        constexpr uid_t OtherUser = 4343;
        const QString folder = path("others");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/autorun.inf";
        const QString own = path("own.inf");
        putBytes(file, "[autorun]\r\nOpen=a.exe\r\n");
        putBytes(own, "the saver's own file");
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), OtherUser, OtherUser), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);

        setScene("unsaved\r\n", MainView::StartView, {path("kept.inf"), true});
        ErrorBoxes boxes;
        m_dialogAnswer = file;
        Form1->Otvori1->trigger();
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(documentState.currentFileName, file);

        // The other user's doing, between the two commands.
        QCOMPARE(::unlink(QFile::encodeName(file).constData()), 0);
        QVERIFY(QFile::link(own, file));
        QCOMPARE(::lchown(QFile::encodeName(file).constData(), OtherUser, OtherUser), 0);

        Form1->Memo1->moveCursor(QTextCursor::End);
        Form1->Memo1->insertPlainText(QStringLiteral("Label=new\n"));
        const QStringList before = state();
        Form1->Uloi1->trigger();
        QCOMPARE(
            boxes.texts,
            QStringList{
                QStringLiteral("Cannot create file \"%1\". Permission denied.").arg(native(file))});
        QCOMPARE(state(), afterFailedSave(before));
        QCOMPARE(rawBytes(own), QByteArray("the saver's own file"));
        QVERIFY(QFileInfo(file).isSymLink());
#endif
    }

    // ---- Files and folders that are not what the command needs ----------------

    void failedCommandChangesNothing_data()
    {
        QTest::addColumn<Command>("command");
        // Save: the file Save writes; Open: the file chosen in the dialog;
        // Edit: the runtime folder.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("temporaryFolder"); // for Edit; "" keeps it
        QTest::addColumn<QString>("message");         // or, with no target, why the row is skipped

        const QString cannotCreate = QStringLiteral("Cannot create file \"%1\". %2.");
        const QString cannotOpen = QStringLiteral("Cannot open file \"%1\". %2.");

        QVERIFY(QDir().mkpath(path("vanished")));
        QVERIFY(QDir().rmdir(path("vanished")));
        const QString vanished = path("vanished/autorun.inf");
        QVERIFY(QDir().mkpath(path("folder.inf")));
        const QString folder = path("folder.inf");
        putBytes(path("plain"), "a file");

        QTest::newRow("Save into a vanished folder")
            << Command::Save << vanished << QString()
            << cannotCreate.arg(native(vanished), reason(MissingFolder));
        QTest::newRow("Save over a folder") << Command::Save << folder << QString()
                                            << cannotCreate.arg(native(folder), reason(IsFolder));
        QTest::newRow("Open from a vanished folder")
            << Command::Open << vanished << QString()
            << cannotOpen.arg(native(vanished), reason(MissingFolder));
        QTest::newRow("Open from a vanished folder, from the menu")
            << Command::OpenFromMenu << vanished << QString()
            << cannotOpen.arg(native(vanished), reason(MissingFolder));
        QTest::newRow("Open a folder") << Command::Open << folder << QString()
                                       << cannotOpen.arg(native(folder), reason(IsFolder));
        QVERIFY(QDir().mkdir(path("runtime-folder")));
        QVERIFY(QFile::setPermissions(path("runtime-folder"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QDir().mkdir(path("runtime-folder/autorun.ini")));
        QTest::newRow("Edit with a folder in the temporary file's place")
            << Command::Edit << path("runtime-folder") << QString()
            << cannotCreate.arg(native(path("runtime-folder/autorun.ini")), reason(IsFolder));
#ifdef Q_OS_WIN
        const std::pair<const char *, const char *> posixOnly[] = {
            {"Open a named pipe", "Named pipes in folders are POSIX"},
            {"Open a device",
             "/dev is POSIX; the NUL device is refused in the file code's own tests"},
            {"Edit with a pipe in the temporary file's place", "Named pipes in folders are POSIX"},
            { "Edit with no private folder to be had",
              "The per-user runtime folder is POSIX; Windows gives the folder TMP names" }};
        for (const auto &[name, why] : posixOnly)
            QTest::newRow(name) << Command::Open << QString() << QString() << QString(why);
#else
        // Refused at once, without waiting for a writer to the pipe or for
        // the end of the device.
        const QString pipe = path("pipe.inf");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString notAFile =
            QStringLiteral("It is a device or another special file, not a file");
        QTest::newRow("Open a named pipe")
            << Command::Open << pipe << QString() << cannotOpen.arg(native(pipe), notAFile);
        QTest::newRow("Open a device") << Command::Open << QStringLiteral("/dev/zero") << QString()
                                       << cannotOpen.arg("/dev/zero", notAFile);

        // A private runtime folder whose "autorun.ini" is a pipe.
        QVERIFY(QDir().mkdir(path("runtime-fifo")));
        QVERIFY(QFile::setPermissions(path("runtime-fifo"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(::mkfifo(QFile::encodeName(path("runtime-fifo/autorun.ini")).constData(), 0600),
                 0);
        QTest::newRow("Edit with a pipe in the temporary file's place")
            << Command::Edit << path("runtime-fifo") << QString()
            << cannotCreate.arg(native(path("runtime-fifo/autorun.ini")),
                                "It is a device or another special file, not a file");
        // The runtime folder and the folder for temporary files, where a
        // private one would be made instead, both lie under a regular file.
        QTest::newRow("Edit with no private folder to be had")
            << Command::Edit << path("plain/runtime") << path("plain")
            << QStringLiteral("The system reports no private folder for temporary files.");
#endif
    }
    void failedCommandChangesNothing()
    {
        QFETCH(Command, command);
        QFETCH(QString, target);
        QFETCH(QString, temporaryFolder);
        QFETCH(QString, message);
        if (target.isEmpty())
            QSKIP(qPrintable(message));

        const QString keptName = path("kept.inf");
        switch (command) {
        case Command::Save:
            setScene("[autorun]\r\nOpen=x.exe\r\n", MainView::EditingView, {target, false});
            break;
        case Command::Open:
        case Command::OpenFromMenu:
            // Open would switch to the editor, name the file and clear the flag.
            setScene("unsaved\r\ntext", MainView::StartView, {keptName, true});
            m_dialogAnswer = target;
            break;
        case Command::Edit:
            setScene("[autorun]\r\nOpen=new.exe\r\nShell\\Option1=New\r\n", MainView::EditingView,
                     {keptName, false});
            break;
        }
        const QStringList before = state();
        const QStringList filesBefore = folderEntries(m_dir.path());

        // Should the command show the wizard, note it and close it again.
        bool wizardShown = false;
        later([&wizardShown] {
            if (Form2->isVisible()) {
                wizardShown = true;
                Form2->close();
            }
        });
        ErrorBoxes boxes;
        {
            const EnvironmentGuard runtime(TemporaryFolderVariable);
            const EnvironmentGuard temporary("TMPDIR");
            if (command == Command::Edit)
                qputenv(TemporaryFolderVariable, QDir::toNativeSeparators(target).toLocal8Bit());
            if (!temporaryFolder.isEmpty())
                qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
            switch (command) {
            case Command::Save:
                Form1->BitBtn2->click();
                break;
            case Command::Open:
                Form1->BitBtn4->click();
                break;
            case Command::OpenFromMenu:
                Form1->Otvori1->trigger();
                break;
            case Command::Edit:
                Form1->BitBtn3->click();
                break;
            }
        }
        QCoreApplication::processEvents(); // runs the check above if nothing else did

        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(state(), command == Command::Save ? afterFailedSave(before) : before);
        QCOMPARE(folderEntries(m_dir.path()), filesBefore);
        QVERIFY(!wizardShown);
        QCOMPARE(m_dialogsSeen, command == Command::Save || command == Command::Edit
                                    ? QStringList{}
                                    : QStringList{"Otvoriť autorun.inf"});
    }

    // ---- Files of any size and content -------------------------------------------

    void anyFileOpensWithoutACrash_data()
    {
        // The content is made in the test itself, so that no more than one
        // large file is in memory at a time.
        QTest::addColumn<std::function<QByteArray()>>("content");
        QTest::addColumn<QString>("refusal"); // the reason, or none: it opens

        const QString nul = QStringLiteral(
            "The file contains NUL characters, so it is not a single-byte text file");
        QTest::newRow(HundredMegabytes)
            << std::function([] { return largeText(100 << 20); }) << QString();
        QTest::newRow("random bytes without zeros")
            << std::function([] { return randomBytes(1 << 20, false, 7); }) << QString();
        QTest::newRow("random bytes with zeros")
            << std::function([] { return randomBytes(1 << 20, true, 8); }) << nul;
        QTest::newRow("random bytes after a UTF-16 mark")
            << std::function([] { return "\xFF\xFE" + randomBytes(1 << 16, true, 9); })
            << QStringLiteral("The file is UTF-16 text with characters that Windows-1250 cannot "
                              "store");
        QTest::newRow("random bytes after a UTF-16 mark, odd length")
            << std::function([] { return "\xFF\xFE" + randomBytes((1 << 16) + 1, true, 9); })
            << nul;
    }
    void anyFileOpensWithoutACrash()
    {
        QFETCH(std::function<QByteArray()>, content);
        QFETCH(QString, refusal);
        if (QTest::currentDataTag() == QByteArrayView(HundredMegabytes) && slowCaseRunsApart())
            QSKIP("Runs as a test of its own, tst_faults_slow (label \"slow\")");
        const bool opens = refusal.isEmpty();
        const QString file = path("strange.inf");
        QByteArray expected;
        {
            const QByteArray bytes = content();
            putBytes(file, bytes);
            if (opens)
                expected = withCrLf(bytes);
        }
        setScene("unsaved\r\n", MainView::StartView, {path("kept.inf"), true});
        const QStringList before = state();

        ErrorBoxes boxes;
        m_dialogAnswer = file;
        Form1->Otvori1->trigger();
        QCOMPARE(m_dialogsSeen, QStringList{"Otvoriť autorun.inf"});

        if (!opens) {
            QCOMPARE(
                boxes.texts,
                QStringList{
                    QStringLiteral("Cannot open file \"%1\". %2.").arg(native(file), refusal)});
            QCOMPARE(state(), before);
            return;
        }
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(Form1->documentBytes() == expected);
        QCOMPARE(Form1->view(), MainView::EditingView);
        QCOMPARE(documentState.currentFileName, file);
        QVERIFY(!documentState.needsFileName);

        // Saved again: the same bytes, line ends aside.
        Form1->Uloi1->trigger();
        QCOMPARE(boxes.texts, QStringList());
        QVERIFY(rawBytes(file) == expected);
        Form1->setDocumentBytes("");
    }

    // ---- Memory ------------------------------------------------------------------

    void openAndPasteUnderMemoryLimits_data()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows has no limit on one process's address space like RLIMIT_AS");
#endif
#ifdef __SANITIZE_ADDRESS__
        // AddressSanitizer maps memory of its own all the time: under such a
        // limit its own mapping fails first ("unable to mmap") or the child
        // crawls till its alarm, which says nothing of the program. The
        // plain build runs these rows.
        QSKIP("AddressSanitizer's own memory does not keep within a limit on the address space");
#endif
        QTest::addColumn<bool>("paste"); // else Open
        QTest::addColumn<int>("headroomMiB");
        QTest::addColumn<int>("sizeMiB");
        QTest::addColumn<QString>("expected"); // "taken", "refused" or "either"
        for (const bool paste : {false, true}) {
            for (const int headroom : {64, 128, 256, 384}) {
                for (const int size : {1, 4, 48}) {
                    // Text costs the editor several times its size, a
                    // paste twice as much; between these bounds the outcome
                    // is for the program's estimate to decide.
                    const int cost = size * (paste ? 2 : 1);
                    const char *expected = cost * 6 > headroom                       ? "refused"
                                           : headroom >= 256 && cost * 24 < headroom ? "taken"
                                                                                     : "either";
                    QTest::addRow("%s %d MiB with %d MiB of address space left",
                                  paste ? "paste" : "open", size, headroom)
                        << paste << headroom << size << QString::fromLatin1(expected);
                }
            }
        }
    }
    // Under any limit on the address space ("prlimit --as"), a text the
    // editor has no room for is refused before it is taken in, with the
    // editor's error, and nothing changes; no limit makes the program fail
    // otherwise, or end.
    void openAndPasteUnderMemoryLimits()
    {
#if defined(Q_OS_WIN) || defined(__SANITIZE_ADDRESS__)
        QSKIP("no limit on the address space here (see the rows)");
#else
        QFETCH(bool, paste);
        QFETCH(int, headroomMiB);
        QFETCH(int, sizeMiB);
        QFETCH(QString, expected);
        const QString file = path("large.inf");
        const QByteArray earlier = "unsaved\r\n";
        QByteArray bytes = largeText(qsizetype(sizeMiB) << 20);
        if (paste)
            QFile::remove(file);
        else
            putBytes(file, bytes);
        setScene(earlier, paste ? MainView::EditingView : MainView::StartView,
                 {path("kept.inf"), true});
        const QStringList before = state();

        const QStringList report = testing::inChild([&] {
            if (paste) {
                QGuiApplication::clipboard()->setText(documentToEditor(bytes));
                Form1->Memo1->moveCursor(QTextCursor::End);
            }
            m_dialogAnswer = file;
            ErrorBoxes boxes;
            // Only the soft limit, so that the checks after may lift it.
            rlimit limit;
            ::getrlimit(RLIMIT_AS, &limit);
            const rlim_t unlimited = limit.rlim_cur;
            if (!limitAddressSpace(qint64(headroomMiB) << 20))
                return QStringList{"<no limit>"};
            if (paste)
                Form1->Memo1->paste();
            else
                Form1->Otvori1->trigger();
            ::getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = unlimited;
            ::setrlimit(RLIMIT_AS, &limit);
            QStringList report{boxes.texts.join(u'|')};
            const QByteArray now = Form1->documentBytes();
            if (now == earlier)
                return report << "unchanged" << state();
            const QByteArray taken = withCrLf(bytes);
            return report << (now == (paste ? earlier + taken : taken) ? "taken" : "other");
        });
        QVERIFY2(report.size() >= 2, qPrintable(report.join(u'|')));
        if (report.value(1) == u"taken") {
            QVERIFY2(expected != u"refused", "taken although it cannot fit");
            QCOMPARE(report.value(0), QString());
            return;
        }
        QVERIFY2(expected != u"taken", qPrintable(report.mid(0, 2).join(u'|')));
        QCOMPARE(report.value(0), QStringLiteral("Text exceeds memo capacity."));
        QCOMPARE(report.value(1), QStringLiteral("unchanged"));
        QCOMPARE(report.mid(2), before);
#endif
    }

    // ---- One very long line ------------------------------------------------------

    void longLineRefusedBeforeTheEditorTakesIt_data()
    {
        QTest::addColumn<QString>("how");   // "open", "named" (a drop, the command line), "paste"
        QTest::addColumn<QString>("held");  // the editor's line the paste goes into: "", "long"
        QTest::addColumn<qint64>("length"); // of the one long line
        QTest::addColumn<bool>("words");    // blanks between short words, else none at all
        QTest::addColumn<bool>("refused");
        const qint64 most = maxLineLength();
        for (const char *how : {"open", "named", "paste"}) {
            QTest::addRow("%s: one line a character too long", how)
                << QString::fromLatin1(how) << QString() << most + 1 << false << true;
            QTest::addRow("%s: one line of words a character too long", how)
                << QString::fromLatin1(how) << QString() << most + 1 << true << true;
            QTest::addRow("%s: the longest line taken", how)
                << QString::fromLatin1(how) << QString() << most << true << false;
        }
        // A paste without a line break, into the end of a line that holds
        // half of what is taken.
        QTest::newRow("paste: into a line, together too long")
            << "paste"
            << "long" << most / 2 + 1 << true << true;
        QTest::newRow("paste: into a line, together just taken")
            << "paste"
            << "long" << most / 2 << true << false;
    }
    // A line costs the editor time and memory for every character it holds,
    // more than its share of the text: a line longer than the editor lays
    // out in about two seconds is refused with the editor's error before the
    // editor gets it, whichever way it comes, and nothing changes.
    void longLineRefusedBeforeTheEditorTakesIt()
    {
        QFETCH(QString, how);
        QFETCH(QString, held);
        QFETCH(qint64, length);
        QFETCH(bool, words);
        QFETCH(bool, refused);
        const auto line = [words](qint64 size) {
            QByteArray text(size, 'a');
            if (words)
                for (qint64 i = 7; i < size; i += 8)
                    text[i] = ' ';
            return text;
        };
        // A short line, the long one, a short line again: the longest counts.
        const QByteArray bytes = "[autorun]\r\n" + line(length) + "\r\nOpen=a.exe\r\n";
        const QString file = path("long.inf");
        putBytes(file, bytes);
        // The line the paste goes into holds half of what is taken.
        const QByteArray earlier =
            held.isEmpty() ? QByteArray("unsaved\r\n") : "x\r\n" + line(maxLineLength() / 2);
        setScene(earlier, how == u"paste" ? MainView::EditingView : MainView::StartView,
                 {path("kept.inf"), true});
        Form1->Memo1->moveCursor(QTextCursor::End);
        const QStringList before = state();

        ErrorBoxes boxes;
        if (how == u"open") {
            m_dialogAnswer = file;
            Form1->Otvori1->trigger();
        } else if (how == u"named") {
            runCommand([&file] { Form1->openDocument(file); });
        } else {
            // Into a line: the long line alone, which joins it.
            QGuiApplication::clipboard()->setText(
                documentToEditor(held.isEmpty() ? bytes : line(length)));
            Form1->Memo1->paste();
        }
        QCoreApplication::processEvents();

        if (refused) {
            QCOMPARE(boxes.texts, QStringList{"Text exceeds memo capacity."});
            QCOMPARE(state(), before);
            return;
        }
        QCOMPARE(boxes.texts, QStringList());
        const QByteArray pasted = held.isEmpty() ? bytes : line(length);
        QVERIFY(Form1->documentBytes() == (how == u"paste" ? earlier + pasted : bytes));
        Form1->setDocumentBytes("");
    }

    // In a memory control group (as "systemd-run -p MemoryMax=" makes), a
    // text the editor has no room for within the group's limit is refused
    // with the editor's error; the kernel never ends the program for it.
    void openUnderMemoryGroup_data()
    {
        QTest::addColumn<int>("sizeMiB");
        QTest::addColumn<int>("lineLength"); // characters before each line end
        QTest::addColumn<bool>("refused");
        // 256 MiB for the group: lines of 78 characters cost the editor about
        // 9 bytes for each character of the text.
        QTest::newRow("4 MiB in short lines") << 4 << 78 << false;
        QTest::newRow("64 MiB in short lines") << 64 << 78 << true;
        QTest::newRow("one line longer than the editor takes") << 1 << (1 << 20) << true;
    }
    void openUnderMemoryGroup()
    {
#ifdef Q_OS_WIN
        QSKIP("Memory control groups are Linux's");
#else
        QFETCH(int, sizeMiB);
        QFETCH(int, lineLength);
        QFETCH(bool, refused);
        if (::geteuid() != 0)
            QSKIP("Making a memory control group needs the superuser");
        const MemoryGroup group(qint64(256) << 20);
        if (!group.missing().isEmpty())
            QSKIP(qPrintable("No memory control group here: " + group.missing()));
        QByteArray bytes;
        {
            const QByteArray line = QByteArray(lineLength, 'x') + "\r\n";
            bytes.reserve(qsizetype(sizeMiB) << 20);
            while (bytes.size() + line.size() <= (qsizetype(sizeMiB) << 20))
                bytes += line;
            if (bytes.isEmpty())
                bytes = line;
        }
        const QString file = path("grouped.inf");
        putBytes(file, bytes);
        const qsizetype size = bytes.size();
        bytes = QByteArray();
        setScene("unsaved\r\n", MainView::StartView, {path("kept.inf"), true});
        const QStringList before = state();

        const QStringList report = testing::inChild([&] {
            if (!group.join())
                return QStringList{"<could not join the group>"};
            ErrorBoxes boxes;
            // As Open, a drop and the command line open it. No events are
            // handled in the child: Qt's painting and file dialog use
            // threads, which a forked child lacks.
            runCommand([&file] { Form1->openDocument(file); });
            const QString taken = Form1->documentBytes().size() == size ? "taken" : "not taken";
            return QStringList{boxes.texts.join(u'|'), taken} + state();
        });
        QVERIFY2(report.size() >= 2, qPrintable(report.join(u'|')));
        if (!refused) {
            QCOMPARE(report.mid(0, 2), (QStringList{QString(), "taken"}));
            return;
        }
        QCOMPARE(report.mid(0, 2), (QStringList{"Text exceeds memo capacity.", "not taken"}));
        QCOMPARE(report.mid(2), before);
#endif
    }

    // ---- Two running copies ----------------------------------------------------------

    // Both copies use the same temporary file; each must read back its own
    // text, never the other's.
    void twoCopiesEditingTogetherKeepTheirValues()
    {
        const QString runtime = path("shared-runtime");
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(TemporaryFolderVariable),
                           QDir::toNativeSeparators(runtime));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString runs = QStringLiteral("300");
        QProcess copies[2];
        for (int i = 0; i < 2; ++i) {
            copies[i].setProcessEnvironment(environment);
            copies[i].start(QString::fromUtf8(EDIT_LOOP), {QStringLiteral("copy%1").arg(i), runs});
        }
        for (QProcess &copy : copies) {
            QVERIFY(copy.waitForFinished(240000));
            QCOMPARE(copy.exitStatus(), QProcess::NormalExit);
            QVERIFY2(copy.exitCode() == 0, copy.readAllStandardError().constData());
            QCOMPARE(copy.readAllStandardOutput().trimmed(), "0 " + runs.toLatin1());
        }
    }

    // ---- A second copy stopped while it holds the temporary file -----------------

    // Another running copy holds the temporary file's lock and is stopped
    // ("kill -STOP"). Edit waits for it a few seconds at most, the windows
    // drawn and the busy pointer shown meanwhile, then says the file is in
    // use, and nothing changes.
    void editGivesUpOnAStoppedCopy()
    {
#ifdef Q_OS_WIN
        QSKIP("Stopping a process with a signal is POSIX; the wait on Windows is the same code "
              "around a named mutex");
#else
        const QString file = path("runtime/autorun.ini");
        const QByteArray name = QFile::encodeName(file);
        const pid_t holder = ::fork();
        if (holder == 0) {
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0600);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        QVERIFY(holder > 0);
        int status = 0;
        QCOMPARE(::waitpid(holder, &status, WUNTRACED), holder);
        QVERIFY2(WIFSTOPPED(status), "the copy holding the lock did not stop");
        // Should Edit wait for good, the stopped copy ends after a while, so
        // that the test goes on and fails.
        std::atomic<bool> done = false;
        std::thread watchdog([&done, holder] {
            for (int i = 0; i < 150 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!done)
                ::kill(holder, SIGKILL);
        });
        const auto stopHolder = qScopeGuard([&] {
            done = true;
            watchdog.join();
            ::kill(holder, SIGKILL);
            ::waitpid(holder, nullptr, 0);
        });

        setScene("[autorun]\r\nOpen=new.exe\r\n", MainView::EditingView, {path("kept.inf"), false});
        const QStringList before = state();
        bool wizardShown = false;
        QTimer closeWizard;
        connect(&closeWizard, &QTimer::timeout, [&wizardShown] {
            if (Form2->isVisible()) {
                wizardShown = true;
                Form2->close();
            }
        });
        closeWizard.start(50);
        // What a timer of the event loop sees while Edit waits.
        QStringList meanwhile;
        later([&meanwhile] { meanwhile << QStringLiteral("busy: %1").arg(isBusyPointer()); }, 500);
        ErrorBoxes boxes;
        QElapsedTimer clock;
        clock.start();
        Form1->BitBtn3->click();
        const qint64 waited = clock.elapsed();
        QCoreApplication::processEvents();
        closeWizard.stop();

        QCOMPARE(boxes.texts, QStringList{QStringLiteral("Cannot create file \"%1\". It is in use "
                                                         "by another running copy of the program.")
                                              .arg(native(file))});
        QVERIFY2(waited < 10000, qPrintable(QStringLiteral("waited %1 ms").arg(waited)));
        QCOMPARE(meanwhile, QStringList{"busy: 1"});
        QCOMPARE(state(), before);
        QVERIFY(!wizardShown);
        // The other copy still holds its lock, stopped, untouched.
        QCOMPARE(::waitpid(holder, &status, WNOHANG), 0);
#endif
    }

    // ---- Undo in a single-line field ------------------------------------------------

    void pasteChangedByAFieldIsOneUndoStep_data()
    {
        QTest::addColumn<bool>("byKeys"); // Ctrl+V and Ctrl+Z, else paste() and undo()
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("selectionStart"); // -1: none, the cursor at the end
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("pasted"); // the field's text after the paste
        for (const bool byKeys : {false, true}) {
            const char *how = byKeys ? "keys" : "calls";
            QTest::addRow("%s: cut at the first line break", how)
                << byKeys << "ab" << -1 << 0 << "X\nOpen=evil.exe"
                << "abX";
            QTest::addRow("%s: characters made '?'", how)
                << byKeys << "ab" << -1 << 0 << QStringLiteral("→中x😀") << "ab??x?";
            QTest::addRow("%s: both, over a selection", how)
                << byKeys << "abcd" << 1 << 2 << QStringLiteral("Y→\u2028Z\r\n") << "aY?d";
            QTest::addRow("%s: nothing to change", how) << byKeys << "ab" << 1 << 0 << "Spustiť"
                                                        << "aSpustiťb";
        }
    }
    // The field's change of a paste is part of the paste: one undo step takes
    // both back, and the steps before and after it stay as they were.
    void pasteChangedByAFieldIsOneUndoStep()
    {
        QFETCH(bool, byKeys);
        QFETCH(QString, typed);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, clipboard);
        QFETCH(QString, pasted);
        QLineEdit *field = Form2->Edit3;
        field->setText(QString()); // no undo steps
        QTest::keyClicks(field, typed);
        if (selectionStart >= 0)
            field->setSelection(selectionStart, selectionLength);
        QGuiApplication::clipboard()->setText(clipboard);
        const auto undo = [&] {
            if (byKeys)
                QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
            else
                field->undo();
        };
        if (byKeys)
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        else
            field->paste();
        QCOMPARE(field->text(), pasted);

        undo();
        QCOMPARE(field->text(), typed);
        field->redo();
        QCOMPARE(field->text(), pasted);
        QTest::keyClicks(field, "z");
        undo();
        QCOMPARE(field->text(), pasted);
        undo();
        QCOMPARE(field->text(), typed);
        undo();
        QCOMPARE(field->text(), QString());
        field->setText(QString());
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
