// The system-call fault sweep: Save (one name, two hard links, a symbolic
// link, a new file, and as another user: another user's file, a folder that
// user cannot write to), Open and Edit are run by fault_driver with one kind of
// call failing (once, or from one call on) or the process stopped at it,
// every call of the command in turn. After each case, and after the next
// Open and Save have settled what it left: every name holds the earlier or
// the new text, the new one exactly when no error was shown, the file keeps
// its identity, and nothing is left beside it or in the program's data.
#include "support/files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

extern const char FAULT_DRIVER[];   // the path CMake gives (vendaro_test_paths)
extern const char FAULT_FILES[];    // the path CMake gives (vendaro_test_paths)
extern const char SYSCALL_FAULTS[]; // the path CMake gives (vendaro_test_paths)

namespace
{

enum class Command {
    SaveOneName,
    SaveHardLinks,
    SaveSymlink,
    SaveNewFile,
    SaveOthersFile,       // another user's file the saver may write
    SaveUnwritableFolder, // in a folder the saver cannot write to
    Open,
    Edit
};

// The saves in place that only another user meets: the driver runs as user
// nobody on files prepared for that.
bool asNobody(Command command)
{
    return command == Command::SaveOthersFile || command == Command::SaveUnwritableFolder;
}
constexpr uid_t Nobody = 65534;
constexpr uid_t OtherUser = 4343;

struct Run {
    enum Ending { Done, Error, Killed } ending = Done;
    QByteArray output;
};

QByteArray filler(const char *line, int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += QByteArray(line) + QByteArray::number(i) + "\r\n";
    return bytes;
}

// The earlier text is longer than the new one, so that a save in place cuts
// the file; the Open case reads a file longer than one read's worth.
const QByteArray Earlier =
    "[autorun]\r\nOpen=old.exe\r\nLabel=Old label\r\n" + filler(";the earlier text, line ", 1500);
const QByteArray Newer = "[autorun]\r\nOpen=new.exe\r\nLabel=New\r\n" + filler(";new ", 50);
const QByteArray EditDocument = "[autorun]\r\nOpen=setup.exe\r\nIcon=disk.ico\r\n"
                                "Action=Install the program\r\nLabel=My disk\r\n"
                                "shell\\option1=Readme\r\nshell\\option1\\command=notepad.exe "
                                "readme.txt\r\n" +
                                filler(";padding ", 800);

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString identity(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("<missing>");
    return QStringLiteral("inode %1 links %2 mode %3")
        .arg(st.st_ino)
        .arg(st.st_nlink)
        .arg(st.st_mode & 07777, 0, 8);
}

} // namespace

class TestSyscallFaults : public QObject
{
    Q_OBJECT

private slots:
    void sweep_data();
    void sweep();
    void attributeListRefused();

private:
    Run drive(const QStringList &arguments, const QString &fault, const QString &log = {});
    void prepare(Command command);
    QStringList names(Command command) const;
    QString target(Command command) const;

    QTemporaryDir m_dir;
    QString m_case;
    bool m_asNobody = false;
};

Run TestSyscallFaults::drive(const QStringList &arguments, const QString &fault, const QString &log)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(SYSCALL_FAULTS));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_case + "/data");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_case + "/runtime");
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The sanitizers' build: their runtime need not come first.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0"));
    environment.insert(QStringLiteral("VENDARO_FAULT_SCOPE"), m_case);
    environment.remove(QStringLiteral("VENDARO_FAULT"));
    environment.remove(QStringLiteral("VENDARO_FAULT_LOG"));
    if (!fault.isEmpty())
        environment.insert(QStringLiteral("VENDARO_FAULT"), fault);
    if (!log.isEmpty())
        environment.insert(QStringLiteral("VENDARO_FAULT_LOG"), log);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Only Edit needs the windows; the file commands run in the driver
    // that does not load them.
    const QString driver = arguments.value(0) == QLatin1String("edit")
                               ? QString::fromUtf8(FAULT_DRIVER)
                               : QString::fromUtf8(FAULT_FILES);
    if (m_asNobody)
        process.start(QStringLiteral("setpriv"),
                      QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", driver} +
                          arguments);
    else
        process.start(driver, arguments);
    Run run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.ending = Run::Killed;
        run.output = "<hung>";
        return run;
    }
    run.output = process.readAllStandardOutput().trimmed();
    if (process.exitStatus() == QProcess::CrashExit)
        run.ending = Run::Killed;
    else if (process.exitCode() == 1)
        run.ending = Run::Error;
    else if (process.exitCode() != 0)
        run.output = "<driver failed> " + run.output;
    return run;
}

QString TestSyscallFaults::target(Command command) const
{
    return m_case + (command == Command::SaveSymlink ? "/doc/link.inf" : "/doc/autorun.inf");
}

QStringList TestSyscallFaults::names(Command command) const
{
    switch (command) {
    case Command::SaveHardLinks:
        return {m_case + "/doc/autorun.inf", m_case + "/doc/second.inf"};
    case Command::SaveSymlink:
        return {m_case + "/doc/autorun.inf", m_case + "/doc/link.inf"};
    default:
        return {m_case + "/doc/autorun.inf"};
    }
}

void TestSyscallFaults::prepare(Command command)
{
    QDir(m_case).removeRecursively();
    QVERIFY(QDir().mkpath(m_case + "/doc"));
    QVERIFY(QDir().mkpath(m_case + "/runtime"));
    QVERIFY(QFile::setPermissions(m_case + "/runtime",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(put(m_case + "/new.bin", command == Command::Edit ? EditDocument : Newer));
    if (command == Command::SaveNewFile || command == Command::Edit)
        return;
    const QString file = m_case + "/doc/autorun.inf";
    QVERIFY(put(file, Earlier));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
    if (command == Command::SaveHardLinks)
        QVERIFY(::link(QFile::encodeName(file).constData(),
                       QFile::encodeName(m_case + "/doc/second.inf").constData()) == 0);
    if (command == Command::SaveSymlink)
        QVERIFY(QFile::link(QStringLiteral("autorun.inf"), m_case + "/doc/link.inf"));
    if (asNobody(command)) {
        // Nobody's data folder; the file another user's, which nobody may
        // write, in nobody's folder, or nobody's own file in the
        // superuser's folder.
        QVERIFY(QDir().mkpath(m_case + "/data"));
        for (const char *name : {"", "/data", "/runtime"})
            QCOMPARE(::chown(QFile::encodeName(m_case + name).constData(), Nobody, Nobody), 0);
        const bool others = command == Command::SaveOthersFile;
        QCOMPARE(::chown(QFile::encodeName(file).constData(), others ? OtherUser : Nobody,
                         others ? OtherUser : Nobody),
                 0);
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), others ? 0666 : 0640), 0);
        if (others)
            QCOMPARE(::chown(QFile::encodeName(m_case + "/doc").constData(), Nobody, Nobody), 0);
    }
}

void TestSyscallFaults::sweep_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("save, one name") << Command::SaveOneName;
    QTest::newRow("save, two hard links") << Command::SaveHardLinks;
    QTest::newRow("save, a symbolic link") << Command::SaveSymlink;
    QTest::newRow("save, a new file") << Command::SaveNewFile;
    QTest::newRow("save, another user's file") << Command::SaveOthersFile;
    QTest::newRow("save, in a folder the user cannot write to") << Command::SaveUnwritableFolder;
    QTest::newRow("open") << Command::Open;
    QTest::newRow("edit") << Command::Edit;
}

void TestSyscallFaults::sweep()
{
    QFETCH(Command, command);
    QVERIFY(m_dir.isValid());
    m_case = m_dir.path() + "/case";
    const bool saves = command != Command::Open && command != Command::Edit;
    m_asNobody = asNobody(command);
    if (m_asNobody) {
        if (::geteuid() != 0)
            QSKIP("Another user's file and a folder the user cannot write to need the superuser, "
                  "to run the driver as user nobody on files prepared for that");
        QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    }
    QStringList arguments;
    switch (command) {
    case Command::Open:
        arguments = {"open", target(command), m_case + "/read.bin"};
        break;
    case Command::Edit:
        arguments = {"edit", m_case + "/new.bin"};
        break;
    default:
        arguments = {"save", target(command), m_case + "/new.bin"};
    }

    // The calls the command makes, without a fault.
    prepare(command);
    const QString log = m_dir.path() + "/calls.log";
    QFile::remove(log);
    QVERIFY(put(log, {}));
    QVERIFY(::chmod(QFile::encodeName(log).constData(), 0666) == 0);
    const Run clean = drive(arguments, {}, log);
    QCOMPARE(clean.ending, Run::Done);
    QMap<QString, int> calls;
    for (const QByteArray &line : contentOf(log).split('\n'))
        if (!line.isEmpty())
            ++calls[QString::fromLatin1(line)];
    const QByteArray expectedEdit = clean.output;
    if (command == Command::Edit)
        QVERIFY2(expectedEdit.startsWith("fields setup.exe|disk.ico|Install the program|My "
                                         "disk|Readme|notepad.exe readme.txt|1"),
                 expectedEdit.constData());
    QStringList identities;
    if (saves) {
        prepare(command);
        for (const QString &name : names(command))
            identities << identity(name);
    }

    // Every call fails once and from then on with EIO, and once with EINTR;
    // the calls that write or make with a full disk, those that name a file
    // with a right refused; a read gives no bytes; a save is stopped before
    // and after every call.
    QStringList actions = {"EIO", "EIO:on", "EINTR"};
    if (saves)
        actions << QStringList{"kill", "killafter"};
    const QStringList writing = {"write", "pwrite", "fsync", "ftruncate",
                                 "mkdir", "open",   "rename"};
    const QStringList naming = {"open", "rename", "unlink", "mkdir", "access", "stat"};
    // Another user's saves are swept where the save in place differs: the
    // calls that open, write, sync, cut, rename and remove, failing from one
    // call on or stopped there, with a full disk or quota too.
    const QStringList inPlaceCalls = {"open", "pwrite", "ftruncate", "fsync", "rename", "unlink"};
    if (m_asNobody)
        actions = QStringList{"EIO:on", "kill", "killafter"};
    QElapsedTimer clock;
    clock.start();
    QMap<QString, QMap<QString, int>> table; // call × action → result → count
    QStringList failures;
    int cases = 0;
    for (auto call = calls.cbegin(); call != calls.cend(); ++call) {
        if (m_asNobody && !inPlaceCalls.contains(call.key()))
            continue;
        QStringList callActions = actions;
        if (writing.contains(call.key()) && !m_asNobody)
            callActions << "ENOSPC:on";
        // Over quota, where a new file gives way to a write in place, and
        // in place (where a full disk fails the same calls alike).
        if (writing.contains(call.key()) && (command == Command::SaveOneName || m_asNobody))
            callActions << "EDQUOT:on";
        if (naming.contains(call.key()) && !m_asNobody)
            callActions << "EACCES:on";
        if (call.key() == "read" || call.key() == "pread")
            callActions << "zero";
        for (const QString &action : std::as_const(callActions)) {
            for (int n = 1; n <= call.value(); ++n) {
                const QStringList parts = action.split(u':');
                const QString fault = QStringLiteral("%1:%2:%3%4")
                                          .arg(call.key(), parts[0])
                                          .arg(n)
                                          .arg(parts.size() > 1 ? ":on" : "");
                prepare(command);
                if (saves) {
                    identities.clear();
                    for (const QString &name : names(command))
                        identities << identity(name);
                }
                ++cases;
                const Run run = drive(arguments, fault);
                QString result;
                QString wrong;
                if (run.output.startsWith("<"))
                    wrong = QString::fromLocal8Bit(run.output);
                if (command == Command::Open) {
                    result = run.ending == Run::Done ? "read whole" : "error shown";
                    if (run.ending == Run::Done && contentOf(m_case + "/read.bin") != Earlier)
                        wrong = QStringLiteral("read %1 bytes of %2 without an error")
                                    .arg(contentOf(m_case + "/read.bin").size())
                                    .arg(Earlier.size());
                    if (contentOf(target(command)) != Earlier)
                        wrong = "the file changed";
                } else if (command == Command::Edit) {
                    result = run.ending == Run::Done ? "fields filled" : "error shown";
                    if (run.ending == Run::Done && run.output != expectedEdit)
                        wrong = "fields without an error: " + QString::fromLocal8Bit(run.output);
                    if (run.ending == Run::Error &&
                        !run.output.endsWith(
                            "|<before>|<before>|<before>|<before>|<before>|<before>|0"))
                        wrong = "error, yet fields changed: " + QString::fromLocal8Bit(run.output);
                    if (run.ending == Run::Killed)
                        wrong = "killed";
                } else {
                    const QStringList files = names(command);
                    const QByteArray earlier =
                        command == Command::SaveNewFile ? QByteArray("<missing>") : Earlier;
                    // Saved means saved at once.
                    if (run.ending == Run::Done) {
                        for (const QString &name : files)
                            if (contentOf(name) != Newer)
                                wrong = "saved without an error, yet " + name + " is not new";
                    }
                    // The next Open and Save settle what was left; a new
                    // file is saved again.
                    const bool leftSomething =
                        testing::folderEntries(m_case + "/doc").size() != files.size() ||
                        !testing::folderEntries(m_case + "/data/vendaro2/interrupted-saves")
                             .isEmpty();
                    if (run.ending != Run::Done || leftSomething) {
                        const Run settled = drive({"settle", target(command)}, {});
                        if (settled.output.startsWith("<"))
                            wrong = "settling: " + QString::fromLocal8Bit(settled.output);
                    }
                    QByteArray now = contentOf(files.first());
                    for (const QString &name : files)
                        if (contentOf(name) != now)
                            wrong = "the names differ";
                    if (now != earlier && now != Newer)
                        wrong = QStringLiteral("neither text: %1 bytes").arg(now.size());
                    if (run.ending == Run::Error && now != earlier)
                        wrong = "an error shown, yet the file changed";
                    if (run.ending == Run::Done && now != Newer)
                        wrong = "saved, yet not new";
                    result = run.ending == Run::Done    ? "saved"
                             : run.ending == Run::Error ? "error, earlier kept"
                             : now == Newer             ? "killed, new"
                                                        : "killed, earlier";
                    if (command == Command::SaveNewFile && now == earlier) {
                        const Run again = drive({"save", target(command), m_case + "/new.bin"}, {});
                        if (again.ending != Run::Done || contentOf(files.first()) != Newer)
                            wrong = "saved again, yet not new";
                    }
                    if (command != Command::SaveNewFile) {
                        for (int i = 0; i < files.size(); ++i) {
                            QString kept = identity(files[i]);
                            QString before = identities[i];
                            // A file with one name is replaced: its inode is new.
                            if (command == Command::SaveOneName ||
                                command == Command::SaveSymlink) {
                                kept = kept.section(u' ', 2);
                                before = before.section(u' ', 2);
                            }
                            if (kept != before)
                                wrong =
                                    QStringLiteral("%1: %2, was %3").arg(files[i], kept, before);
                        }
                    }
                    QStringList expected = {"autorun.inf"};
                    if (command == Command::SaveHardLinks)
                        expected << "second.inf";
                    if (command == Command::SaveSymlink)
                        expected << "link.inf";
                    expected.sort();
                    const QStringList left = testing::folderEntries(m_case + "/doc");
                    if (left != expected)
                        wrong = "left beside the file: " + left.join(u' ');
                    const QStringList backups =
                        testing::folderEntries(m_case + "/data/vendaro2/interrupted-saves");
                    if (!backups.isEmpty())
                        wrong = "left in the data folder: " + backups.join(u' ');
                }
                if (!wrong.isEmpty()) {
                    result = "WRONG";
                    failures << QStringLiteral("%1: %2").arg(fault, wrong);
                }
                ++table[call.key() + u' ' + action][result];
            }
        }
    }
    QString report = QStringLiteral("%1 cases, %2 s\n")
                         .arg(cases)
                         .arg(double(clock.elapsed()) / 1000, 0, 'f', 1);
    for (auto row = table.cbegin(); row != table.cend(); ++row) {
        QStringList counts;
        for (auto result = row.value().cbegin(); result != row.value().cend(); ++result)
            counts << QStringLiteral("%1 %2").arg(result.value()).arg(result.key());
        report += QStringLiteral("  %1: %2\n").arg(row.key(), -18).arg(counts.join(", "));
    }
    qInfo().noquote() << report;
    QVERIFY2(failures.isEmpty(),
             qPrintable(QStringLiteral("%1 cases wrong, among them:\n").arg(failures.size()) +
                        failures.mid(0, 15).join(u'\n')));
}

// A file system that refuses the list of attributes yet holds some: the
// file keeps them, written in place rather than replaced.
void TestSyscallFaults::attributeListRefused()
{
    QVERIFY(m_dir.isValid());
    m_case = m_dir.path() + "/case";
    prepare(Command::SaveOneName);
    const QByteArray file = QFile::encodeName(target(Command::SaveOneName));
    if (::setxattr(file.constData(), "user.vendaro", "kept", 4, 0) != 0)
        QSKIP("The file system here takes no extended attributes");
    const QString before = identity(target(Command::SaveOneName));
    const Run run = drive({"save", target(Command::SaveOneName), m_case + "/new.bin"},
                          QStringLiteral("xattr:EOPNOTSUPP:1"));
    QCOMPARE(run.ending, Run::Done);
    QCOMPARE(contentOf(target(Command::SaveOneName)), Newer);
    char value[16] = {};
    QCOMPARE(::getxattr(file.constData(), "user.vendaro", value, sizeof value), ssize_t(4));
    QCOMPARE(QByteArray(value), QByteArray("kept"));
    QCOMPARE(identity(target(Command::SaveOneName)), before);
}

QTEST_GUILESS_MAIN(TestSyscallFaults)
#include "tst_syscallfaults.moc"
