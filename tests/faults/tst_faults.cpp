// Faults from outside the program, met through the windows as a user meets
// them: a save whose write stops part-way, a missing folder, a folder where
// the file should be, a temporary folder that cannot take the Edit command's
// file, and files that are huge or hold random bytes.
#include "../common/windowset.h"

#include <QDataStream>
#include <QFileDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vendaro;
using namespace testing;

namespace
{

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Every CR LF, lone CR and lone LF as CR LF: what a document file holds
// after it has been opened.
QByteArray withCrLf(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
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

enum class Command { Save, Open, Edit };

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

    // Runs `work` in a child process whose files may grow to `fileSizeLimit`
    // bytes, a write past it failing instead of ending the process, and
    // returns what `work` reported.
    static QStringList inChild(rlim_t fileSizeLimit, const std::function<QStringList()> &work)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return {QStringLiteral("<no pipe>")};
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(channel[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            QStringList report;
            if (::setrlimit(RLIMIT_FSIZE, &limit) == 0)
                report = work();
            else
                report = QStringList{QStringLiteral("<setrlimit failed>")};
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << report;
            const char *data = bytes.constData();
            qsizetype left = bytes.size();
            while (left > 0) {
                const ssize_t n = ::write(channel[1], data, size_t(left));
                if (n <= 0)
                    break;
                data += n;
                left -= n;
            }
            ::_exit(0);
        }
        ::close(channel[1]);
        QByteArray bytes;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        ::close(channel[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status))
            return {QStringLiteral("<child ended by signal %1>").arg(WTERMSIG(status))};
        QStringList report;
        QDataStream in(bytes);
        in >> report;
        return report;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The Edit command's temporary file goes to a runtime folder of the
        // test's own.
        QVERIFY(QDir().mkdir(path("runtime")));
        QVERIFY(QFile::setPermissions(path("runtime"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path("runtime")));
        TForm1::setDialogRunner([this](QFileDialog *dialog) {
            m_dialogsSeen << dialog->windowTitle();
            return std::exchange(m_dialogAnswer, QString());
        });
        createWindows();
    }
    void cleanupTestCase()
    {
        destroyWindows();
        TForm1::setDialogRunner({});
    }
    void init()
    {
        m_dialogAnswer.clear();
        m_dialogsSeen.clear();
    }

    // ---- A save whose write stops part-way ------------------------------------

    void saveStoppedPartWayKeepsTheEarlierFile_data()
    {
        QTest::addColumn<int>("limit");
        // A limit as large as the document lets the write through.
        for (int limit = 0; limit <= 40; ++limit)
            QTest::addRow("file size limit %d", limit) << limit;
    }
    void saveStoppedPartWayKeepsTheEarlierFile()
    {
        QFETCH(int, limit);
        const QByteArray document = "[autorun]\r\nOpen=setup.exe\r\nLabel=Disk\x8a\r\n";
        QCOMPARE(document.size(), 40);
        const QByteArray earlier = "[autorun]\r\nOpen=old.exe\r\n";
        const QString file = path("saved/autorun.inf");
        QVERIFY(QDir().mkpath(path("saved")));
        writeAll(file, earlier);
        setScene(document, MainView::EditingView, {file, false});
        const QStringList before = state();

        const QStringList report = inChild(rlim_t(limit), [] {
            ErrorBoxes boxes;
            Form1->BitBtn2->click();
            return QStringList{boxes.texts.join(u'|')} + state();
        });

        const bool fits = limit >= document.size();
        QCOMPARE(report.value(0), fits ? QString() : QStringLiteral("Stream write error."));
        QCOMPARE(report.mid(1), before);
        QCOMPARE(readAll(file), fits ? document : earlier);
        QCOMPARE(folderEntries(path("saved")), QStringList{"autorun.inf"});
    }

    // ---- Files and folders that are not what the command needs ----------------

    void failedCommandChangesNothing_data()
    {
        QTest::addColumn<Command>("command");
        // Save: the file Save writes; Open: the file chosen in the dialog;
        // Edit: the runtime folder.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("temporaryFolder"); // for Edit; "" keeps it
        QTest::addColumn<QString>("message");

        const QString cannotCreate = QStringLiteral("Cannot create file \"%1\". %2.");
        const QString cannotOpen = QStringLiteral("Cannot open file \"%1\". %2.");

        QVERIFY(QDir().mkpath(path("vanished")));
        QVERIFY(QDir().rmdir(path("vanished")));
        const QString vanished = path("vanished/autorun.inf");
        QVERIFY(QDir().mkpath(path("folder.inf")));
        const QString folder = path("folder.inf");
        writeAll(path("plain"), "a file");

        QTest::newRow("Save into a vanished folder")
            << Command::Save << vanished << QString()
            << cannotCreate.arg(native(vanished), "No such file or directory");
        QTest::newRow("Save over a folder") << Command::Save << folder << QString()
                                            << cannotCreate.arg(native(folder), "Is a directory");
        QTest::newRow("Open from a vanished folder")
            << Command::Open << vanished << QString()
            << cannotOpen.arg(native(vanished), "No such file or directory");
        QTest::newRow("Open a folder") << Command::Open << folder << QString()
                                       << cannotOpen.arg(native(folder), "Is a directory");

        // Private runtime folders whose "autorun.ini" is no file.
        for (const char *name : {"runtime-folder", "runtime-fifo"}) {
            QVERIFY(QDir().mkdir(path(name)));
            QVERIFY(QFile::setPermissions(path(name),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        QVERIFY(QDir().mkdir(path("runtime-folder/autorun.ini")));
        QCOMPARE(::mkfifo(QFile::encodeName(path("runtime-fifo/autorun.ini")).constData(), 0600),
                 0);
        QTest::newRow("Edit with a folder in the temporary file's place")
            << Command::Edit << path("runtime-folder") << QString()
            << cannotCreate.arg(native(path("runtime-folder/autorun.ini")), "Is a directory");
        QTest::newRow("Edit with a pipe in the temporary file's place")
            << Command::Edit << path("runtime-fifo") << QString()
            << cannotCreate.arg(native(path("runtime-fifo/autorun.ini")),
                                "It is a device or another special file, not a file");
        // The runtime folder and the folder for temporary files, where a
        // private one would be made instead, both lie under a regular file.
        QTest::newRow("Edit with no private folder to be had")
            << Command::Edit << path("plain/runtime") << path("plain")
            << QStringLiteral("The system reports no private folder for temporary files.");
    }
    void failedCommandChangesNothing()
    {
        QFETCH(Command, command);
        QFETCH(QString, target);
        QFETCH(QString, temporaryFolder);
        QFETCH(QString, message);

        const QString keptName = path("kept.inf");
        switch (command) {
        case Command::Save:
            setScene("[autorun]\r\nOpen=x.exe\r\n", MainView::EditingView, {target, false});
            break;
        case Command::Open:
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
            const EnvironmentGuard runtime("XDG_RUNTIME_DIR");
            const EnvironmentGuard temporary("TMPDIR");
            if (command == Command::Edit)
                qputenv("XDG_RUNTIME_DIR", QFile::encodeName(target));
            if (!temporaryFolder.isEmpty())
                qputenv("TMPDIR", QFile::encodeName(temporaryFolder));
            switch (command) {
            case Command::Save:
                Form1->BitBtn2->click();
                break;
            case Command::Open:
                Form1->BitBtn4->click();
                break;
            case Command::Edit:
                Form1->BitBtn3->click();
                break;
            }
        }
        QCoreApplication::processEvents(); // runs the check above if nothing else did

        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(state(), before);
        QCOMPARE(folderEntries(m_dir.path()), filesBefore);
        QVERIFY(!wizardShown);
        QCOMPARE(m_dialogsSeen,
                 command == Command::Open ? QStringList{"Otvoriť autorun.inf"} : QStringList{});
    }

    // ---- Files of any size and content -------------------------------------------

    void anyFileOpensWithoutACrash_data()
    {
        // The content is made in the test itself, so that no more than one
        // large file is in memory at a time.
        QTest::addColumn<std::function<QByteArray()>>("content");
        QTest::addColumn<bool>("opens"); // else refused with its message

        QTest::newRow("100 MB of text with mixed line ends")
            << std::function([] { return largeText(100 << 20); }) << true;
        QTest::newRow("random bytes without zeros")
            << std::function([] { return randomBytes(1 << 20, false, 7); }) << true;
        QTest::newRow("random bytes with zeros")
            << std::function([] { return randomBytes(1 << 20, true, 8); }) << false;
        QTest::newRow("random bytes after a UTF-16 mark")
            << std::function([] { return "\xFF\xFE" + randomBytes(1 << 16, true, 9); }) << false;
    }
    void anyFileOpensWithoutACrash()
    {
        QFETCH(std::function<QByteArray()>, content);
        QFETCH(bool, opens);
        const QString file = path("strange.inf");
        QByteArray expected;
        {
            const QByteArray bytes = content();
            writeAll(file, bytes);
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
            QCOMPARE(boxes.texts,
                     QStringList{QStringLiteral("Cannot open file \"%1\". The file holds zero "
                                                "bytes, so it is not a single-byte text file.")
                                     .arg(native(file))});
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
        QVERIFY(readAll(file) == expected);
        Form1->setDocumentBytes("");
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
