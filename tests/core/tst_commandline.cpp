// The command line answered without windows: the help, and the two jobs'
// options, statuses and streams.
#include "cli/commandline.h"
#include "main/documentfile.h"
#include "support/files.h"
#include "support/pebytes.h"
#include "support/reasons.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vendaro;
using namespace testing;

namespace
{

// One finished call. Raw bytes and text sent to the output stream are joined in `out` in the order
// they arrive; error text stays apart in `err`. No test here expects the starting status -1.
struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

// Calls the job code inside the test process, with lambdas in place of the real streams. They hold
// references to the local `result`, so the streams must not be used after this function returns.
Run run(const QStringList &arguments)
{
    Run result;
    // Output text is stored as UTF-8 beside the raw bytes, which is why the help tests decode
    // `out` before they look for Slovak letters.
    const JobStreams streams{[&](QByteArrayView bytes) { result.out += bytes.toByteArray(); },
                             [&](const QString &text) { result.out += text.toUtf8(); },
                             [&](const QString &text) { result.err += text; }};
    // The program's name takes index 0, as in argv, so a test's own arguments start at index 1.
    result.status = runWithoutWindows(QStringList{"vendaro2"} + arguments, streams);
    return result;
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // A job's name counts only as the first argument: "check /media/x" is answered here, "a.inf
    // check" is not. Help is also recognised after a file name.
    void whatIsAnsweredWithoutWindows_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answered");
        QTest::newRow("nothing") << QStringList{} << false;
        QTest::newRow("a file") << QStringList{"a.inf"} << false;
        QTest::newRow("check") << QStringList{"check", "/media/x"} << true;
        QTest::newRow("create") << QStringList{"create"} << true;
        QTest::newRow("a file named like a job, second") << QStringList{"a.inf", "check"} << false;
        QTest::newRow("help after a file") << QStringList{"a.inf", "--help"} << true;
        QTest::newRow("version") << QStringList{"-v"} << true;
        // After "--" everything is a file name, even one that looks like an option, so this goes
        // to the windows.
        QTest::newRow("a file named --help") << QStringList{"--", "--help"} << false;
    }
    void whatIsAnsweredWithoutWindows()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, answered);
        QCOMPARE(answeredWithoutWindows(QStringList{"vendaro2"} + arguments), answered);
    }

    // Each mention must occur as it stands. The leading spaces in "  check CESTA" and "  create "
    // tie those two to indented entries of the job list, since the usage line has no such indent.
    void helpIsSlovakAndListsTheJobs_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("program") << QStringList{"--help"}
                                 << QStringList{"Použitie: vendaro2 [súbor]", "  check CESTA",
                                                "  create ", "-v, --version"};
        // Help asked for after a job's name gives that job's own text, so the usage line must
        // carry the job's name.
        QTest::newRow("check") << QStringList{"check", "--help"}
                               << QStringList{"Použitie: vendaro2 check CESTA", "Návratový kód"};
        QTest::newRow("create") << QStringList{"create", "-h"}
                                << QStringList{"Použitie: vendaro2 create", "--polozka-ciel TEXT",
                                               "-o, --vystup SÚBOR"};
    }
    void helpIsSlovakAndListsTheJobs()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, mentions);
        const Run help = run(arguments);
        // Help that was asked for counts as success: status 0, text on the output stream and
        // nothing on the error stream.
        QCOMPARE(help.status, 0);
        QCOMPARE(help.err, QString());
        const QString text = QString::fromUtf8(help.out);
        for (const QString &mention : mentions)
            QVERIFY2(text.contains(mention), qPrintable(mention));
        // Qt's own help words are English; none of them is left.
        for (const char *english : {"Usage", "Options", "Arguments", "Displays", "help on"})
            QVERIFY2(!text.contains(QLatin1String(english)), english);
    }

    // The program's help speaks of the system it was built for: the path
    // form of a file named like a job, and where more help is.
    void helpUsesThisSystemsForms()
    {
        // The expected wording is picked when the test is compiled. The Windows branch also checks
        // that the forms of the other systems do not appear.
        const QString text = QString::fromUtf8(run({"--help"}).out);
#ifdef Q_OS_WIN
        QVERIFY(text.contains(QLatin1String("zadajte ako .\\check.")));
        QVERIFY(text.contains(QStringLiteral("Viac: README.txt v priečinku programu")));
        QVERIFY(!text.contains(QLatin1String("./")));
        QVERIFY(!text.contains(QLatin1String("man ")));
#else
        QVERIFY(text.contains(QLatin1String("zadajte ako ./check.")));
        QVERIFY(text.contains(QLatin1String("Viac: man vendaro2\n")));
#endif
    }

    // Each row's arguments follow "create -o PATH", and the whole message is compared, final line
    // end included. Rows about a field's value expect both the field's label and its option; the
    // last three name just the option or the argument.
    void createRefusesWithTheFieldNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("a letter Windows-1250 lacks")
            << QStringList{"--nazov", "a→b"}
            << "vendaro2 create: pole „Názov média“ (--nazov) obsahuje znak „→“, ktorý kódová "
               "stránka Windows-1250 nemá.\n";
        // This character takes two UTF-16 units in a QString. The message must show it whole, so
        // the code that finds it may not report a single unit.
        QTest::newRow("a character beyond the first 65536")
            << QStringList{"--polozka", "web \U0001F600"}
            << "vendaro2 create: pole „Názov vlastnej položky“ (--polozka) obsahuje znak "
               "„\U0001F600“, "
               "ktorý kódová stránka Windows-1250 nemá.\n";
        // Written as given, this value would end the Open line after "a.exe" and add a second
        // line, "Open=b.exe", to the file.
        QTest::newRow("a line break")
            << QStringList{"--ciel", "a.exe\nOpen=b.exe"}
            << "vendaro2 create: pole „Program, stránka alebo správa“ (--ciel) obsahuje koniec "
               "riadka; pole má jeden riadok.\n";
        QTest::newRow("an unknown kind")
            << QStringList{"--polozka-spustit", "web"}
            << "vendaro2 create: pole „Akcia vlastnej položky“ (--polozka-spustit): neznámy druh "
               "„web“; druhy sú program, stranka, sprava a ziadna.\n";
        QTest::newRow("an unknown option")
            << QStringList{"--label", "x"} << "vendaro2 create: neznáma voľba „--label“.\n";
        QTest::newRow("a missing value")
            << QStringList{"--ikonka"} << "vendaro2 create: za voľbou „--ikonka“ chýba hodnota.\n";
        QTest::newRow("a value without its option")
            << QStringList{"setup.exe"}
            << "vendaro2 create: nečakaný argument „setup.exe“ (hodnoty patria za voľby, napr. "
               "--nazov \"Môj disk\").\n";
    }
    void createRefusesWithTheFieldNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The target is a path in an empty folder, so the last check can tell that a refused call
        // created no file.
        const Run refused =
            run(QStringList{"create", "-o", dir.filePath("autorun.inf")} + arguments);
        QCOMPARE(refused.err, message);
        QCOMPARE(refused.status, 1);
        QCOMPARE(refused.out, QByteArray());
        QVERIFY(!QFile::exists(dir.filePath("autorun.inf")));
    }

    // Runs `create` over an existing file and then into a folder that does not exist. Together
    // with the refusals above this fixes the statuses: 0 for written, 1 for refused arguments, 2
    // for a failed write.
    void createWritesThroughTheDocumentWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("autorun.inf");
        // The old content is longer than the new, so bytes left behind by a write without
        // truncation would show in the comparison.
        putBytes(path, "old text, longer than the new one .............................\r\n");
        const Run written = run({"create", "--spustit", "Správa", "--ciel", "Vitajte", "--nazov",
                                 "Môj disk", "--vystup", path});
        QCOMPARE(written.status, 0);
        QCOMPARE(written.err, QString());
        QCOMPARE(written.out, QByteArray());
        // The kind "Správa" turns "Vitajte" into "msg * Vitajte". Fields not given keep their line
        // with an empty value, the lines have a fixed order whatever the order of the options, and
        // ô becomes the single Windows-1250 byte F4.
        QCOMPARE(rawBytes(path),
                 QByteArray("[autorun]\r\nOpen=msg * Vitajte\r\nIcon=\r\nAction=\r\n"
                            "Label=M\xF4j disk\r\n"));
        // The document must be the folder's only entry, so a temporary file left by the writer
        // would fail here.
        QCOMPARE(folderEntries(dir.path()), QStringList{"autorun.inf"});

        // A folder that is not there: Save's error text, nothing written.
        const QString missing = dir.filePath("no/autorun.inf");
        const Run failed = run({"create", "-o", missing});
        QCOMPARE(failed.status, 2);
        QCOMPARE(failed.err,
                 cannotCreateText(nativeAbsolute(missing), reason(MissingFolder)) + ".\n");
        QCOMPARE(failed.out, QByteArray());
    }

    // A fault found in the file gives status 1 with the findings on the output stream. A path that
    // cannot be read, or wrong arguments, gives status 2 with a message on the error stream.
    void checkStatusesAndStreams()
    {
        QTemporaryDir medium;
        putBytes(medium.filePath("autorun.inf"), "[autorun]\r\nlabel=Disk\r\n");
        // The argument is the folder, and the report is about the autorun.inf inside it.
        const Run fine = run({"check", medium.path()});
        QVERIFY2(fine.out.startsWith("Súbor: "), fine.out);
        QCOMPARE(fine.err, QString());
        // Not at the root of a file system: a fault.
        QCOMPARE(fine.status, 1);
        QVERIFY2(fine.out.contains("chyba: autorun.inf: Windows súbor nečíta"), fine.out);

        const QString missing = medium.filePath("none/autorun.inf");
        const Run unreadable = run({"check", missing});
        QCOMPARE(unreadable.status, 2);
        // Not even the "Súbor: " heading may be written before the file has been read.
        QCOMPARE(unreadable.out, QByteArray());
        QCOMPARE(unreadable.err,
                 cannotOpenText(nativeAbsolute(missing), reason(MissingFolder)) + ".\n");

        // No path and two paths are refused alike. The status is 2, unlike `create`, where refused
        // arguments give 1, because here 1 already stands for a faulty file.
        for (const QStringList &wrong : {QStringList{"check"}, QStringList{"check", "a", "b"}}) {
            const Run refused = run(wrong);
            QCOMPARE(refused.status, 2);
            QVERIFY(refused.err.startsWith("vendaro2 check: zadajte jednu cestu"));
        }
        const Run unknown = run({"check", "--all", medium.path()});
        QCOMPARE(unknown.status, 2);
        QCOMPARE(unknown.err, QString("vendaro2 check: neznáma voľba „--all“\n"));
    }
};

// This main creates no GUI application, so the tests run without a display. The moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
