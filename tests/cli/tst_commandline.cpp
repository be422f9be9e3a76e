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

#include <cstdio>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace vendaro;
using namespace testing;

namespace
{

// The status starts at -1, a value that no test expects, so it can't pass for a real answer.
// Output is kept as bytes, because a written file may not be UTF-8, while the error stream is kept
// as text.
struct Run {
    int status = -1;
    QByteArray out;
    QString err;
};

Run run(const QStringList &arguments)
{
    // The streams capture this result by reference, so it is declared first and must outlive them.
    // The bytes and the text meant for output both land in out, the text as UTF-8, in the order
    // they arrive; the third function collects the errors.
    Run result;
    const JobStreams streams{[&](QByteArrayView bytes) { result.out += bytes.toByteArray(); },
                             [&](const QString &text) { result.out += text.toUtf8(); },
                             [&](const QString &text) { result.err += text; }};
    // The first element of the list stands for the program's own name, as in argv. Callers pass
    // just what follows it.
    result.status = runWithoutWindows(QStringList{"vendaro2"} + arguments, streams);
    return result;
}

} // namespace

// Qt Test runs a slot once per row where a slot of the same name ending in _data fills a table.
// The rows and the checks must agree on the column names and types.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void whatIsAnsweredWithoutWindows_data()
    {
        // The arguments go without the program's name, which the test puts in front. The second
        // column is true where the command line is dealt with before any window would be made.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answered");
        QTest::newRow("nothing") << QStringList{} << false;
        QTest::newRow("a file") << QStringList{"a.inf"} << false;
        QTest::newRow("check") << QStringList{"check", "/media/x"} << true;
        QTest::newRow("create") << QStringList{"create"} << true;
        // A job's name counts in the first place alone. Here "a.inf" comes first, so "check" is
        // just another file name.
        QTest::newRow("a file named like a job, second") << QStringList{"a.inf", "check"} << false;
        QTest::newRow("help after a file") << QStringList{"a.inf", "--help"} << true;
        QTest::newRow("version") << QStringList{"-v"} << true;
        // After a bare "--" nothing is read as an option, so "--help" is a file name there;
        // without it the same word asks for the help.
        QTest::newRow("a file named --help") << QStringList{"--", "--help"} << false;
        QTest::newRow("an unknown option") << QStringList{"--bogus"} << true;
        QTest::newRow("an unknown option after a file") << QStringList{"a.inf", "-x"} << true;
        // A bare word close to a command is answered rather than opened as a file. The table of
        // usage errors shows that the answer is a refusal, and "./help" below is the way to name
        // such a file.
        QTest::newRow("help without dashes") << QStringList{"help"} << true;
        QTest::newRow("a job in capitals") << QStringList{"CHECK", "x"} << true;
        QTest::newRow("Qt's options with values")
            << QStringList{"-platform", "offscreen", "-style=fusion", "--reverse", "a.inf"}
            << false;
        QTest::newRow("a file named help, with its path") << QStringList{"./help"} << false;
        QTest::newRow("a file named like an option") << QStringList{"--", "--bogus"} << false;
    }

    void usageErrorsGiveOneLineAndTheUsage_data()
    {
        // The line column holds the first line of the error text, without its line break. The
        // lines after it are the same for each row and are checked in the test itself.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << "vendaro2: neznáma voľba „--bogus“.";
        // The value is left out of the message: "--bogus=1" is reported as "--bogus".
        QTest::newRow("unknown option with a value")
            << QStringList{"a.inf", "--bogus=1"} << "vendaro2: neznáma voľba „--bogus“.";
        QTest::newRow("help without dashes")
            << QStringList{"help"}
            << "vendaro2: neznámy príkaz „help“ (príkazy sú check a create, pomoc je --help).";
        QTest::newRow("a job in capitals")
            << QStringList{"CHECK", "x"}
            << "vendaro2: neznámy príkaz „CHECK“ (príkazy sú check a create, pomoc je --help).";
    }
    void usageErrorsGiveOneLineAndTheUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, line);
        const Run refused = run(arguments);
        // Status 2 stands for a command line that can't be used. Output stays empty, so a caller
        // that reads it never takes the usage for a result.
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.out, QByteArray());
        // The lines are taken with value(), which gives an empty string past the end. A text of
        // too few lines then fails the comparison instead of stopping the program.
        const QStringList lines = refused.err.split(u'\n');
        QCOMPARE(lines.value(0), line);
        QCOMPARE(lines.value(1), QString("Použitie: vendaro2 [súbor]"));
        QVERIFY2(refused.err.endsWith("Pomoc: vendaro2 --help\n"), qPrintable(refused.err));
        // The help asked for as well is answered.
        QCOMPARE(run(arguments + QStringList{"--help"}).status, 0);
    }
    void whatIsAnsweredWithoutWindows()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, answered);
        // Just the decision is asked for and no job runs, so paths such as "/media/x" need not
        // exist.
        QCOMPARE(answeredWithoutWindows(QStringList{"vendaro2"} + arguments), answered);
    }

    void helpIsSlovakAndListsTheJobs_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // Each mention must occur somewhere in the text, in any order. The leading spaces in "
        // check CESTA" and "  create " are part of the match.
        QTest::addColumn<QStringList>("mentions");
        QTest::newRow("program") << QStringList{"--help"}
                                 << QStringList{"Použitie: vendaro2 [súbor]", "  check CESTA",
                                                "  create ", "-v, --version"};
        QTest::newRow("check") << QStringList{"check", "--help"}
                               << QStringList{"Použitie: vendaro2 check CESTA", "Návratový kód"};
        // The short form -h is tried after a job here, and the long form in the row above, so both
        // spellings are covered.
        QTest::newRow("create") << QStringList{"create", "-h"}
                                << QStringList{"Použitie: vendaro2 create", "--polozka-ciel TEXT",
                                               "-o, --vystup SÚBOR"};
    }
    void helpIsSlovakAndListsTheJobs()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, mentions);
        const Run help = run(arguments);
        QCOMPARE(help.status, 0);
        // Help that was asked for is a result: it goes to output with status 0, whereas the usage
        // after a mistake goes to the error stream with status 2.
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
        const QString text = QString::fromUtf8(run({"--help"}).out);
#ifdef Q_OS_WIN
        QVERIFY(text.contains(QLatin1String("zadajte ako .\\check.")));
        // This text has a letter outside Latin-1, so it needs QStringLiteral; QLatin1String would
        // take the two UTF-8 bytes of "č" for two letters.
        QVERIFY(text.contains(QStringLiteral("Viac: README.txt v priečinku programu")));
        QVERIFY(!text.contains(QLatin1String("./")));
        QVERIFY(!text.contains(QLatin1String("man ")));
#else
        QVERIFY(text.contains(QLatin1String("zadajte ako ./check.")));
        QVERIFY(text.contains(QLatin1String("Viac: man vendaro2\n")));
#endif
    }

    void createRefusesWithTheFieldNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The message is compared whole, with its final line break, so a change of wording in the
        // program must be made here too.
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status"); // 1 a value refused, 2 the command line
        QTest::newRow("a letter Windows-1250 lacks")
            << QStringList{"--nazov", "a→b"}
            << "vendaro2 create: pole „Názov média“ (--nazov) obsahuje znak „→“, ktorý kódová "
               "stránka Windows-1250 nemá.\n"
            << 1;
        // This character takes two UTF-16 units. The message must quote both together, since half
        // of the pair is no character.
        QTest::newRow("a character beyond the first 65536")
            << QStringList{"--polozka", "web \U0001F600"}
            << "vendaro2 create: pole „Názov vlastnej položky“ (--polozka) obsahuje znak "
               "„\U0001F600“, "
               "ktorý kódová stránka Windows-1250 nemá.\n"
            << 1;
        // A line break in a value would end its line in the file, and "Open=b.exe" would become a
        // line of its own. The target has no --spustit here, yet the status is 1 and not 2: the
        // refused value is reported ahead of the target that has no effect.
        QTest::newRow("a line break")
            << QStringList{"--ciel", "a.exe\nOpen=b.exe"}
            << "vendaro2 create: pole „Program, stránka alebo správa“ (--ciel) obsahuje koniec "
               "riadka; pole má jeden riadok.\n"
            << 1;
        QTest::newRow("an unknown kind")
            << QStringList{"--polozka-spustit", "web"}
            << "vendaro2 create: pole „Akcia vlastnej položky“ (--polozka-spustit): neznámy druh "
               "„web“; druhy sú program, stranka, sprava a ziadna.\n"
            << 1;
        QTest::newRow("an unknown option")
            << QStringList{"--label", "x"} << "vendaro2 create: neznáma voľba „--label“.\n"
            << 2;
        QTest::newRow("a missing value")
            << QStringList{"--ikonka"} << "vendaro2 create: za voľbou „--ikonka“ chýba hodnota.\n"
            << 2;
        QTest::newRow("a value without its option")
            << QStringList{"setup.exe"}
            << "vendaro2 create: nečakaný argument „setup.exe“ (hodnoty patria za voľby, napr. "
               "--nazov \"Môj disk\").\n"
            << 2;
        QTest::newRow("a target without its kind")
            << QStringList{"--ciel", "setup.exe"}
            << "vendaro2 create: voľba --ciel nemá účinok bez voľby --spustit s druhom program, "
               "stranka alebo sprava.\n"
            << 2;
        // Naming the kind "ziadna" counts the same as leaving --spustit out: the target would do
        // nothing, so it is refused rather than dropped silently.
        QTest::newRow("a target with no action")
            << QStringList{"--spustit", "ziadna", "--ciel", "setup.exe"}
            << "vendaro2 create: voľba --ciel nemá účinok bez voľby --spustit s druhom program, "
               "stranka alebo sprava.\n"
            << 2;
        QTest::newRow("a custom target without its kind")
            << QStringList{"--polozka", "Menu", "--polozka-ciel", "b.exe"}
            << "vendaro2 create: voľba --polozka-ciel nemá účinok bez voľby --polozka-spustit s "
               "druhom program, stranka alebo sprava.\n"
            << 2;
    }
    void createRefusesWithTheFieldNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QFETCH(int, status);
        QTemporaryDir dir;
        // The output option goes before the row's arguments. A row that ends in "--ikonka" then
        // truly has no value after it, and each row names a file that a refusal must not create.
        const Run refused =
            run(QStringList{"create", "-o", dir.filePath("autorun.inf")} + arguments);
        QCOMPARE(refused.err, message);
        QCOMPARE(refused.status, status);
        QCOMPARE(refused.out, QByteArray());
        QVERIFY(!QFile::exists(dir.filePath("autorun.inf")));
    }

    void createWritesThroughTheDocumentWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("autorun.inf");
        // The file exists beforehand with a longer text, so a writer that failed to cut the old
        // end off would leave dots behind the new lines.
        putBytes(path, "old text, longer than the new one .............................\r\n");
        // The kind is typed with a capital and an accent, although the messages spell it "sprava";
        // both spellings must be taken. The output is named by --vystup, the long form of -o.
        const Run written = run({"create", "--spustit", "Správa", "--ciel", "Vitajte", "--nazov",
                                 "Môj disk", "--vystup", path});
        QCOMPARE(written.status, 0);
        QCOMPARE(written.err, QString());
        QCOMPARE(written.out, QByteArray());
        // The message becomes the command "msg * Vitajte", and fields not given still get their
        // line with an empty value. The letter "ô" is the single byte F4 in Windows-1250, not the
        // two bytes of UTF-8.
        QCOMPARE(rawBytes(path),
                 QByteArray("[autorun]\r\nOpen=msg * Vitajte\r\nIcon=\r\nAction=\r\n"
                            "Label=M\xF4j disk\r\n"));
        // Nothing but the target may remain in the folder, so a temporary file left by the writer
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

    void checkStatusesAndStreams()
    {
        QTemporaryDir medium;
        putBytes(medium.filePath("autorun.inf"), "[autorun]\r\nlabel=Disk\r\n");
        // A folder is given, and check looks for autorun.inf inside it. The findings go to output;
        // the error stream is for a check that could not be made.
        const Run fine = run({"check", medium.path()});
        QVERIFY2(fine.out.startsWith("Súbor: "), fine.out);
        QCOMPARE(fine.err, QString());
        // Not at the root of a file system: a fault.
        QCOMPARE(fine.status, 1);
        QVERIFY2(fine.out.contains("chyba: autorun.inf: Windows súbor nečíta"), fine.out);

        const QString missing = medium.filePath("none/autorun.inf");
        const Run unreadable = run({"check", missing});
        // Status 1 means that the file was read and faults were found; status 2 means that there
        // was nothing to judge, so output stays empty.
        QCOMPARE(unreadable.status, 2);
        QCOMPARE(unreadable.out, QByteArray());
        QCOMPARE(unreadable.err,
                 cannotOpenText(nativeAbsolute(missing), reason(MissingFolder)) + ".\n");

        // The job takes exactly one path: none and two are refused with the same words.
        for (const QStringList &wrong : {QStringList{"check"}, QStringList{"check", "a", "b"}}) {
            const Run refused = run(wrong);
            QCOMPARE(refused.status, 2);
            QVERIFY(refused.err.startsWith("vendaro2 check: zadajte jednu cestu"));
        }
        const Run unknown = run({"check", "--all", medium.path()});
        QCOMPARE(unknown.status, 2);
        QCOMPARE(unknown.err, QString("vendaro2 check: neznáma voľba „--all“\n"));
    }

    // A folder whose name is no UTF-8 text reaches the program with U+FFFD in
    // the place of its bytes; check still reads the file by the system's bytes.
    void checkReachesAPathThatIsNoText()
    {
#ifdef Q_OS_UNIX
        QTemporaryDir dir;
        // The bytes FF and FE never occur in UTF-8, so this name has no text form that leads back
        // to it. The path is built from bytes for that reason.
        const QByteArray folder = QFile::encodeName(dir.path()) + "/m\xFF\xFE";
        // The folder and its file are made with system calls that take bytes; a QString path would
        // lose the name on the way.
        QVERIFY(::mkdir(folder.constData(), 0700) == 0);
        const QByteArray file = folder + "/autorun.inf";
        {
            FILE *stream = std::fopen(file.constData(), "wb");
            QVERIFY(stream);
            std::fputs("[autorun]\r\nopen=setup.exe\r\n", stream);
            std::fclose(stream);
        }
        // The folder and the file inside it are both tried, since check accepts either.
        for (const QByteArray &path : {folder, file}) {
            const QString given = QString::fromLocal8Bit(path);
            // Makes sure that the conversion did lose the bytes. If it had not, the text alone
            // would reach the file and the test would prove nothing.
            QVERIFY(given.contains(QChar::ReplacementCharacter));
            // The streams are set up here again because run() passes the arguments as text alone,
            // and this call needs their bytes as well.
            Run result;
            const JobStreams streams{
                [&](QByteArrayView bytes) { result.out += bytes.toByteArray(); },
                [&](const QString &text) { result.out += text.toUtf8(); },
                [&](const QString &text) { result.err += text; }};
            // The working folder belongs to the whole process, so it must be the same after the
            // call, however the file was reached.
            const QString here = QDir::currentPath();
            // The last argument repeats the command line as raw bytes, place by place with the
            // text. The text serves for the messages, the bytes for finding the file.
            result.status = runWithoutWindows({"vendaro2", "check", given}, streams,
                                              {"vendaro2", "check", path});
            QCOMPARE(QDir::currentPath(), here);
            QCOMPARE(result.err, QString());
            QCOMPARE(result.status, 1);
            // This finding names the target written in the file, so it can't appear unless the
            // content was really read.
            QVERIFY2(result.out.contains("chyba: open: Windows nič nespustí: na médiu nie je "
                                         "„setup.exe“"),
                     result.out);
            QVERIFY2(result.out.startsWith("Súbor: " + given.toUtf8()), result.out);
            // The folder is named as the system gives its name.
            QVERIFY2(result.out.contains("priečinok „" + QString::fromLocal8Bit(folder).toUtf8() +
                                         "“ nie je koreňom"),
                     result.out);
        }
#else
        QSKIP("names on this system are text");
#endif
    }
};

// The application object made here has no GUI part, so the tests run where there is no display.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
