// A save in place stopped as a kill would stop it, at each of its steps:
// every name of the file then holds the earlier or the new text once the
// next Open or Save, or the next start, has run, the file stays the same
// file, and nothing is left in the folder of backups.
#include "main/documentfile.h"
#include "main/documentfile_p.h"
#include "main/interruptedsaves.h"
#include "support/files.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using namespace vendaro;
using namespace vendaro::fileparts;
using namespace testing;

namespace
{

const char *const Earlier = "[autorun]\r\nopen=earlier.exe\r\nlabel=The earlier text\r\n";

// What the hook throws where a kill would have stopped the save.
struct Stopped {
};

// The file's own number on its volume and its count of names.
QPair<quint64, quint64> identity(const QString &path)
{
#ifdef Q_OS_WIN
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                    FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!known)
        return {};
    return {(quint64(info.nFileIndexHigh) << 32) | info.nFileIndexLow, info.nNumberOfLinks};
#else
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_ino), quint64(st.st_nlink)};
#endif
}

QString backupFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vendaro2/interrupted-saves");
}

} // namespace

Q_DECLARE_METATYPE(vendaro::fileparts::InPlaceStep)

class TestInterruptedSave : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_data; // the program's data

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Saves `text` at `name`, stopped at `step`.
    static void stopSave(const QString &name, const QByteArray &text, InPlaceStep step)
    {
        setInPlaceStepHookForTesting([step](InPlaceStep reached) {
            if (reached == step)
                throw Stopped{};
        });
        bool stopped = false;
        try {
            writeDocumentFile(name, text);
        } catch (const Stopped &) {
            stopped = true;
        }
        setInPlaceStepHookForTesting({});
        QVERIFY(stopped);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The backups go to a folder of the suite's own, not to the user's.
#ifdef Q_OS_WIN
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(QDir(backupFolder()).removeRecursively());
#else
        QVERIFY(m_data.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
#endif
    }
    void cleanup()
    {
        setInPlaceStepHookForTesting({});
    }

    void stoppedSaveIsSettledNext_data()
    {
        QTest::addColumn<InPlaceStep>("step");
        QTest::addColumn<bool>("longer"); // the new text longer than the earlier one
        QTest::addColumn<bool>("byOpen"); // else by the next Save
        QTest::addColumn<bool>("newText");
        for (const bool byOpen : {true, false}) {
            const char *next = byOpen ? "Open" : "Save";
            QTest::addRow("%s after the backup was kept", next)
                << InPlaceStep::BackupKept << false << byOpen << false;
            // Cut short, the new text is followed by the earlier one's end.
            QTest::addRow("%s after a shorter text was written", next)
                << InPlaceStep::FileWritten << false << byOpen << false;
            QTest::addRow("%s after a longer text was written", next)
                << InPlaceStep::FileWritten << true << byOpen << true;
            QTest::addRow("%s after the new text was synced", next)
                << InPlaceStep::NewTextSynced << false << byOpen << true;
        }
    }
    void stoppedSaveIsSettledNext()
    {
        QFETCH(InPlaceStep, step);
        QFETCH(bool, longer);
        QFETCH(bool, byOpen);
        QFETCH(bool, newText);
        const QByteArray earlier = Earlier;
        const QByteArray text =
            longer ? earlier + "icon=new.ico\r\n" : "[autorun]\r\nopen=n.exe\r\n";
        const QString name = path("autorun.inf");
        const QString second = path("second.inf");
        QFile::remove(second);
        putBytes(name, earlier);
        QVERIFY(hardLink(name, second));
        const auto before = identity(name);
        stopSave(name, text, step);
        const QByteArray left = rawBytes(second);
        QCOMPARE(rawBytes(name), left);
        if (step == InPlaceStep::FileWritten && !longer)
            QCOMPARE(left, text + earlier.sliced(text.size())); // neither text, but for the backup
        QCOMPARE(folderEntries(backupFolder()).size(), 1);

        const QByteArray settled = newText ? text : earlier;
        if (byOpen) {
            QCOMPARE(readDocumentFile(name), settled);
        } else {
            // The next save finds the file whole, then writes its own text.
            const QByteArray later = "[autorun]\r\nopen=later.exe\r\n";
            writeDocumentFile(name, later);
            QCOMPARE(rawBytes(name), later);
        }
        QCOMPARE(rawBytes(second), rawBytes(name));
        QVERIFY(before.first != 0);
        QCOMPARE(identity(name), before);
        QCOMPARE(identity(second), before);
        QCOMPARE(folderEntries(backupFolder()), QStringList());
        QCOMPARE(folderEntries(m_dir.path()), QStringList({"autorun.inf", "second.inf"}));
    }

    // ---- At the start, for every file at once ----------------------------------

    void startSettlesWhatStoppedSavesLeft_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QByteArray>("settled"); // at the name saved; "" nothing there
        const QByteArray other = "another program's file\r\n";
        QTest::newRow("the file as the stop left it") << "" << QByteArray(Earlier);
        QTest::newRow("the file removed, both names") << "remove" << QByteArray();
        QTest::newRow("the folder removed") << "remove folder" << QByteArray();
        QTest::newRow("another file at the name") << "replace" << other;
    }
    void startSettlesWhatStoppedSavesLeft()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QByteArray, settled);
        const QString folder = path("start");
        const QString name = folder + "/autorun.inf";
        const QString second = folder + "/second.inf";
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().mkpath(folder));
        putBytes(name, Earlier);
        QVERIFY(hardLink(name, second));
        const QByteArray text = "[autorun]\r\nopen=n.exe\r\n";
        stopSave(name, text, InPlaceStep::FileWritten);
        QCOMPARE(folderEntries(backupFolder()).size(), 1);
        if (meanwhile == "remove") {
            QVERIFY(QFile::remove(name));
            QVERIFY(QFile::remove(second));
        } else if (meanwhile == "remove folder") {
            QVERIFY(QDir(folder).removeRecursively());
        } else if (meanwhile == "replace") {
            QVERIFY(QFile::remove(name));
            QVERIFY(QFile::remove(second));
#ifdef Q_OS_WIN
            // Under Wine the file index is the Linux inode, which is given
            // again at once, and Wine keeps no creation time to tell the two
            // files apart; NTFS gives the new file another index.
            putBytes(folder + "/spacer.inf", "");
#endif
            putBytes(name, settled);
        }

        settleInterruptedSaves();

        QCOMPARE(folderEntries(backupFolder()), QStringList());
        if (settled.isEmpty()) {
            QVERIFY(!QFile::exists(name));
        } else {
            QCOMPARE(rawBytes(name), settled);
            if (meanwhile.isEmpty())
                QCOMPARE(rawBytes(second), settled);
        }
    }
};

QTEST_GUILESS_MAIN(TestInterruptedSave)
#include "tst_interruptedsave.moc"
