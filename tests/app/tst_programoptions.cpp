// The program's help and version, asked on the command line: answered
// without a window or a display, with exit status 0.
#include "version.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

extern const char VENDARO2[]; // the program's path CMake gives (vendaro_test_paths)

class TestProgramOptions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answeredWithoutWindows_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("lines"); // each must appear in the output
        const QStringList help{QStringLiteral("  -h, --help      Zobrazí túto pomoc; za príkazom "
                                              "pomoc k príkazu"),
                               QStringLiteral("  -v, --version   Zobrazí verziu programu.")};
        const QStringList version{QStringLiteral("vendaro2 " VENDARO_VERSION)};
        QTest::newRow("--help") << "--help" << help;
        QTest::newRow("-h") << "-h" << help;
        QTest::newRow("--version") << "--version" << version;
        QTest::newRow("-v") << "-v" << version;
    }
    void answeredWithoutWindows()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, lines);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No display at all: the answer must not need one.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(VENDARO2), {option});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        for (const QString &line : lines)
            QVERIFY2(output.contains(line), qPrintable(output));
    }

    // A command line the program cannot take is answered without a display
    // too, not with the platform's complaint.
    void usageErrorWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("--bogus") << QStringList{"--bogus"} << "vendaro2: neznáma voľba „--bogus“.";
        QTest::newRow("help") << QStringList{"help"} << "vendaro2: neznámy príkaz „help“";
    }
    void usageErrorWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(VENDARO2), arguments);
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(errors.startsWith(line), qPrintable(errors));
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }

    // A report or a file that cannot be written whole (a full disk) is a
    // failure a script must see: status 2 and one line on standard error.
    void outputThatCannotBeWritten_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("create -o -") << QStringList{"create", "-o", "-", "--nazov", "Disk"};
        QTest::newRow("create") << QStringList{"create", "--nazov", "Disk"};
        QTest::newRow("check") << QStringList{"check", "<file>"};
    }
    void outputThatCannotBeWritten()
    {
#ifdef Q_OS_WIN
        QSKIP("No /dev/full here");
#else
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("autorun.inf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[autorun]\r\nopen=setup.exe\r\nlabel=Disk\r\n");
        file.close();
        arguments.replaceInStrings(QStringLiteral("<file>"), file.fileName());
        QProcess program;
        program.setStandardOutputFile(QStringLiteral("/dev/full"));
        program.start(QString::fromUtf8(VENDARO2), arguments);
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 2);
        const QString error = QString::fromUtf8(program.readAllStandardError());
        QCOMPARE(error.count(u'\n'), 1);
        QVERIFY2(error.contains(QStringLiteral("No space left on device")), qPrintable(error));
#endif
    }
};

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "tst_programoptions.moc"
