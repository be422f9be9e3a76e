/*
 * Checks IniReader against one shared table of small files and against a folder of real-world .inf
 * files. Each table row holds a file's bytes, a section, a key and the expected value, and serves
 * three tests: valueIn on the bytes, a reader opened on a file with those bytes, and the entries
 * that sectionIn lists. The corpus tests skip themselves when the files are not there; they check
 * general properties over the folder and exact values in chosen files. On Windows the file route
 * uses the system's reader, so a few rows expect something else there.
 */
#include "main/documentfile.h"
#include "main/privatefile.h"
#include "support/files.h"
#include "support/suite.h"
#include "wizard/inireader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace vendaro;

class TestIniReader : public QObject
{
    Q_OBJECT

private slots:
    void values_data();
    void values();
    // Qt Test finds a data function by the test's name plus _data, so each test that shares the
    // table needs a forwarder of its own.
    void valuesFromFile_data() { values_data(); }
    void valuesFromFile();
    void readsFile();
    void corpus();
    void corpusSpotChecks_data();
    void corpusSpotChecks();
    void sectionEntries_data() { values_data(); }
    void sectionEntries();
    void sectionEntriesOfTheCorpus();
    void sectionRepeated();
};

// An empty expected value covers both a key with nothing after the equals sign and a key that is
// not found, since a null and an empty QByteArray compare as equal. The rows cannot tell the two
// apart.
void TestIniReader::values_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");

    // The text is in Windows-1250 bytes: \x9D is t with caron and \xE1 is a with acute. The reader
    // must hand such bytes back unchanged.
    const QByteArray wizardText = "[autorun]\r\nOpen=cmd.exe /c \"start www.example.com\"\r\n"
                                  "Icon=Icon.ico\r\nAction=Spusti\x9D menu\r\nLabel=\r\n"
                                  "Shell\\Option1=webstr\xE1nka\r\n"
                                  "Shell\\Option1\\Command=msg * Ahoj\r\n";
    QTest::newRow("wizard's Open") << wizardText << QByteArray("autorun") << QByteArray("Open")
                                   << QByteArray("cmd.exe /c \"start www.example.com\"");
    QTest::newRow("wizard's empty Label")
        << wizardText << QByteArray("autorun") << QByteArray("Label") << QByteArray();
    QTest::newRow("wizard's custom name")
        << wizardText << QByteArray("autorun") << QByteArray("Shell\\Option1")
        << QByteArray("webstr\xE1nka");
    QTest::newRow("wizard's custom command")
        << wizardText << QByteArray("autorun") << QByteArray("Shell\\Option1\\Command")
        << QByteArray("msg * Ahoj");

    // Names.
    QTest::newRow("section and key in other case")
        << QByteArray("[AutoRun]\nOPEN=a\n") << QByteArray("autorun") << QByteArray("open")
        << QByteArray("a");
    // Each byte pair is one letter in both cases, such as \x8A and \x9A or \xC8 and \xE8. ASCII
    // folding alone would find neither the section nor the key.
    QTest::newRow("Windows-1250 letters in other case")
        << QByteArray("[\x8A\x8D\xC1]\n\xC8\xCF=a\n") << QByteArray("\x9A\x9D\xE1")
        << QByteArray("\xE8\xEF") << QByteArray("a");
    QTest::newRow("key is not a prefix match")
        << QByteArray("[autorun]\nShell\\Option1\\Command=b\n") << QByteArray("autorun")
        << QByteArray("Shell\\Option1") << QByteArray();
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ \tautorun  ]  \n \t Open \t=  \t a b \t \n") << QByteArray("autorun")
        << QByteArray("Open") << QByteArray("a b");
    QTest::newRow("blanks inside a name stay")
        << QByteArray("[autorun]\nSh ell=a\n") << QByteArray("autorun") << QByteArray("Shell")
        << QByteArray();

    // Quotes.
    QTest::newRow("double quotes removed") << QByteArray("[a]\nk= \"x y\" \n") << QByteArray("a")
                                           << QByteArray("k") << QByteArray("x y");
    QTest::newRow("single quotes removed")
        << QByteArray("[a]\nk='x'\n") << QByteArray("a") << QByteArray("k") << QByteArray("x");
    // Just the outermost characters are looked at: the value loses its first and last quote and
    // keeps the pair round b.
    QTest::newRow("inner quotes kept") << QByteArray("[a]\nk=\"a \"b\" c\"\n") << QByteArray("a")
                                       << QByteArray("k") << QByteArray("a \"b\" c");
    QTest::newRow("opening quote alone stays")
        << QByteArray("[a]\nk=\"x\n") << QByteArray("a") << QByteArray("k") << QByteArray("\"x");
    QTest::newRow("unmatched pair stays")
        << QByteArray("[a]\nk='x\"\n") << QByteArray("a") << QByteArray("k") << QByteArray("'x\"");
    // The one character is both first and last, so a pair needs at least two characters before
    // anything is taken off.
    QTest::newRow("one quote character stays")
        << QByteArray("[a]\nk=\"\n") << QByteArray("a") << QByteArray("k") << QByteArray("\"");
    QTest::newRow("empty quotes give empty")
        << QByteArray("[a]\nk=\"\"\n") << QByteArray("a") << QByteArray("k") << QByteArray();
    QTest::newRow("only one pair removed") << QByteArray("[a]\nk=\"\"x\"\"\n") << QByteArray("a")
                                           << QByteArray("k") << QByteArray("\"x\"");

    // Comments and line forms.
    QTest::newRow("semicolon line is a comment")
        << QByteArray("[a]\n  ;k=1\nk=2\n") << QByteArray("a") << QByteArray("k")
        << QByteArray("2");
    QTest::newRow("hash line is a key")
        << QByteArray("[a]\n#k=1\n") << QByteArray("a") << QByteArray("#k") << QByteArray("1");
    QTest::newRow("no inline comments")
        << QByteArray("[a]\nk=b ;c\n") << QByteArray("a") << QByteArray("k") << QByteArray("b ;c");
    QTest::newRow("value after the first equals sign")
        << QByteArray("[a]\nk = x=y = z\n") << QByteArray("a") << QByteArray("k")
        << QByteArray("x=y = z");
    // The bare k must not count as the first k, or the search would stop there with an empty
    // value. The Windows reader does just that, see valuesFromFile.
    QTest::newRow("line without equals sign is no key")
        << QByteArray("[a]\nk\nk=1\n") << QByteArray("a") << QByteArray("k") << QByteArray("1");
    QTest::newRow("commented section header hides nothing")
        << QByteArray("[a]\n;[b]\nk=1\n") << QByteArray("a") << QByteArray("k") << QByteArray("1");

    // Repeats and sections.
    QTest::newRow("first key wins")
        << QByteArray("[a]\nk=1\nK=2\n") << QByteArray("a") << QByteArray("k") << QByteArray("1");
    // [A] names the same section as [a], but the search ends where the first [a] ends, at [b]. So
    // neither k=2 nor k=3 is found.
    QTest::newRow("repeated section: only the first is searched")
        << QByteArray("[a]\nx=1\n[b]\nk=2\n[A]\nk=3\n") << QByteArray("a") << QByteArray("k")
        << QByteArray();
    QTest::newRow("repeated section: first one's key")
        << QByteArray("[b]\n[a]\nk=1\n[a]\nk=3\n") << QByteArray("a") << QByteArray("k")
        << QByteArray("1");
    QTest::newRow("key of another section")
        << QByteArray("[a]\n[b]\nk=1\n") << QByteArray("a") << QByteArray("k") << QByteArray();
    QTest::newRow("text after the header ignored")
        << QByteArray("[a] ; note=x\nk=1\n") << QByteArray("a") << QByteArray("k")
        << QByteArray("1");
    QTest::newRow("bracket line without ] is no header")
        << QByteArray("[a]\n[b\nk=1\n") << QByteArray("a") << QByteArray("k") << QByteArray("1");
    // The explicit length is needed because a QByteArray built from a plain literal would end at
    // the zero byte itself, and the reader would never see it.
    QTest::newRow("value ends at a zero byte")
        << QByteArray("[a]\nk=x\0y\n", 11) << QByteArray("a") << QByteArray("k") << QByteArray("x");
    QTest::newRow("lines before the first header belong to none")
        << QByteArray("k=0\n[a]\n") << QByteArray("a") << QByteArray("k") << QByteArray();
    QTest::newRow("section that is only a prefix")
        << QByteArray("[autorun.alpha]\nk=1\n") << QByteArray("autorun") << QByteArray("k")
        << QByteArray();

    // Missing things.
    QTest::newRow("empty file") << QByteArray() << QByteArray("a") << QByteArray("k")
                                << QByteArray();
    QTest::newRow("missing section")
        << QByteArray("[b]\nk=1\n") << QByteArray("a") << QByteArray("k") << QByteArray();
    QTest::newRow("missing key") << QByteArray("[a]\nj=1\n") << QByteArray("a") << QByteArray("k")
                                 << QByteArray();

    // Line ends and marks.
    QTest::newRow("lone CR ends lines")
        << QByteArray("[a]\rj=1\rk=2\r") << QByteArray("a") << QByteArray("k") << QByteArray("2");
    QTest::newRow("LF and CR LF mixed")
        << QByteArray("[a]\r\nj=1\nk=2") << QByteArray("a") << QByteArray("k") << QByteArray("2");
    // The three mark bytes stand before the bracket, so the first line is no header and Open
    // belongs to no section.
    QTest::newRow("UTF-8 mark hides the first header")
        << QByteArray("\xEF\xBB\xBF[autorun]\r\nOpen=a\r\n") << QByteArray("autorun")
        << QByteArray("Open") << QByteArray();
    QTest::newRow("UTF-8 mark spoils only its own line")
        << QByteArray("\xEF\xBB\xBF;x\r\n[autorun]\r\nOpen=a\r\n") << QByteArray("autorun")
        << QByteArray("Open") << QByteArray("a");

    // Length.
    QTest::newRow("2047 bytes kept") << QByteArray("[a]\nk=" + QByteArray(2047, 'x'))
                                     << QByteArray("a") << QByteArray("k") << QByteArray(2047, 'x');
    // The value has 2049 bytes, so the last two, yz, are dropped.
    QTest::newRow("longer value cut at 2047")
        << QByteArray("[a]\nk=" + QByteArray(2047, 'x') + "yz\n") << QByteArray("a")
        << QByteArray("k") << QByteArray(2047, 'x');
    // Cutting first would lose the closing quote, leave the pair unmatched and give the opening
    // quote followed by 2046 x.
    QTest::newRow("quotes removed before cutting")
        << QByteArray("[a]\nk=\"" + QByteArray(3000, 'x') + "\"\n") << QByteArray("a")
        << QByteArray("k") << QByteArray(2047, 'x');
}

void TestIniReader::values()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QCOMPARE(IniReader::valueIn(file, section, key), value);
}

// The same cases read from a file: on Windows by the system's own reader.
void TestIniReader::valuesFromFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("autorun.ini"));
    // The rows on lone CR, zero bytes and byte-order marks need the bytes on disk exactly as
    // given.
    testing::putBytes(path, file);
#ifdef Q_OS_WIN
    // The system's reader is the one on Windows. Beyond the properties the
    // Edit command relies on, it works in its own way in a few places.
    const QByteArrayView row(QTest::currentDataTag());
    // The expected value is changed here, with no QEXPECT_FAIL, because the result is definite:
    // the system takes the bare k as the key and gives nothing.
    if (row == "line without equals sign is no key")
        value = QByteArray(); // a bare name is a key of its own, with no value (seen under Wine)
    // QEXPECT_FAIL applies to the comparison below and turns an unexpected match into a failure.
    // So the mark is set only where the active code page is not Windows-1250; with that page the
    // row has to match.
    if (row == "Windows-1250 letters in other case" && GetACP() != 1250)
        QEXPECT_FAIL("", "The system folds the letters of its own code page, not Windows-1250's",
                     Continue);
    if (row == "UTF-8 mark hides the first header" && testing::runningUnderWine())
        QEXPECT_FAIL("", "Wine skips a UTF-8 byte-order mark; Windows reads it as text", Continue);
#endif
    QCOMPARE(IniReader(path).value(section, key), value);
}

// A missing file, a missing key and a folder in the file's place give the same empty value. The
// section is written as Autorun and asked for as autorun, so the file route has to fold case as
// well.
void TestIniReader::readsFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("autorun.ini"));
    QCOMPARE(IniReader(path).value("autorun", "Open"), QByteArray()); // missing file
    writePrivateFile(path, "[Autorun]\r\nOpen=Start.exe\r\n");
    const IniReader reader(path);
    QCOMPARE(reader.value("autorun", "Open"), QByteArray("Start.exe"));
    QCOMPARE(reader.value("autorun", "Icon"), QByteArray());
    QCOMPARE(IniReader(dir.path()).value("autorun", "Open"), QByteArray()); // a folder
}

// The six keys of the Edit command, read from every real-world file.
void TestIniReader::corpus()
{
    // corpusMissing gives the reason as text, or an empty string when the files are there, so a
    // machine without them skips the test and does not fail it.
    if (const QString missing = testing::corpusMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QDir corpus = testing::corpusFolder();
    const QStringList names = corpus.entryList({QStringLiteral("*.inf")}, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    const char *const keys[] = {"Open",  "Icon",           "Action",
                                "Label", "Shell\\Option1", "Shell\\Option1\\Command"};
    int withOpen = 0;
    for (const QString &name : names) {
        const IniReader reader(corpus.filePath(name));
        for (const char *key : keys) {
            const QByteArray value = reader.value("autorun", key);
            QVERIFY(value.size() <= IniReader::MaxValueLength);
            QVERIFY2(!value.contains('\r') && !value.contains('\n'), qPrintable(name));
            // isEmpty has to be tested first, because front and back may not be called on an empty
            // QByteArray.
            QVERIFY2(value.isEmpty() || (value.front() != ' ' && value.back() != ' '),
                     qPrintable(name));
            if (qstrcmp(key, "Open") == 0 && !value.isEmpty())
                ++withOpen;
        }
    }
    // The checks above also hold for empty values, so a reader that finds nothing would pass them.
    // Asking for an Open value in more than half of the files rules that out.
    QVERIFY2(withOpen > names.size() / 2, qPrintable(QString::number(withOpen)));
}

// The key lines the check of a medium walks through are the reader's own:
// the first line of a key holds what valueIn gives.
void TestIniReader::sectionEntries()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    // The entries come in file order, so find_if stops at the first line of a key, the one whose
    // value valueIn gives.
    const IniSection found = IniReader::sectionIn(file, section);
    const auto entry =
        std::find_if(found.entries.begin(), found.entries.end(),
                     [&](const IniEntry &e) { return IniReader::sameKey(e.name, key); });
    QCOMPARE(entry == found.entries.end() ? QByteArray() : entry->value, value);
}

void TestIniReader::sectionEntriesOfTheCorpus()
{
    if (const QString missing = testing::corpusMissing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QDir corpus = testing::corpusFolder();
    int entries = 0;
    for (const QString &name : corpus.entryList({QStringLiteral("*.inf")}, QDir::Files)) {
        // Both functions get the same raw bytes, so they are compared with each other and the file
        // route plays no part.
        const QByteArray bytes = testing::rawBytes(corpus.filePath(name));
        const IniSection section = IniReader::sectionIn(bytes, "autorun");
        for (qsizetype i = 0; i < section.entries.size(); ++i) {
            const IniEntry &entry = section.entries.at(i);
            // Looks for the same key among the entries before this one. Repeats are left out of
            // the comparison, because valueIn gives the first line's value: for k=1 and K=2 it
            // gives 1 both times.
            const bool first = std::none_of(
                section.entries.begin(), section.entries.begin() + i,
                [&](const IniEntry &e) { return IniReader::sameKey(e.name, entry.name); });
            if (first)
                QVERIFY2(IniReader::valueIn(bytes, "autorun", entry.name) == entry.value,
                         qPrintable(name + u':' + QString::number(entry.line)));
            ++entries;
        }
    }
    QVERIFY2(entries > 100, qPrintable(QString::number(entries)));
}

void TestIniReader::sectionRepeated()
{
    const IniSection section = IniReader::sectionIn(
        "label=none\r\n[Autorun]\r\nopen=a.exe\r\n\r\n[other]\r\nicon=x\r\n[AUTORUN]\r\n"
        "open=b.exe\r\n; comment\r\nicon = c.ico \r\n",
        "autorun");
    QCOMPARE(section.line, 2);
    QCOMPARE(section.repeatedAt, 7);
    QCOMPARE(section.entries.size(), 1);
    QCOMPARE(section.entries.front().name, QByteArray("open"));
    QCOMPARE(section.entries.front().value, QByteArray("a.exe"));
    QCOMPARE(section.entries.front().line, 3);
    QCOMPARE(IniReader::sectionIn("[x]\nopen=a\n", "autorun").line, 0);
}

void TestIniReader::corpusSpotChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("asDocument"); // read through the document's code page first

    // Checked by reading the files.
    QTest::newRow("002 blank after header and value")
        << "002.inf" << QByteArray("Icon") << QByteArray("LaunchU3.exe,0") << false;
    QTest::newRow("010 Latin-1, LF ends, no final line end")
        << "010.inf" << QByteArray("Label") << QByteArray("Full M\xE9tal APV") << false;
    QTest::newRow("015 trailing Ctrl-Z line")
        << "015.inf" << QByteArray("Label") << QByteArray("Gold Windows XP 2016") << false;
    // The bytes E2 80 9D are the UTF-8 form of a typographic quote. Neither end is a plain quote
    // character, so all six bytes stay.
    QTest::newRow("024 typographic quotes are not quotes")
        << "024.inf" << QByteArray("Open") << QByteArray("\xE2\x80\x9DStealer.bat\xE2\x80\x9D")
        << false;
    QTest::newRow("036 quoted value")
        << "036.inf" << QByteArray("Open") << QByteArray("start Mq84.htm") << false;
    QTest::newRow("048 repeated key: first wins")
        << "048.inf" << QByteArray("Open") << QByteArray("autoplay.exe") << false;
    QTest::newRow("056 quoted label without final line end")
        << "056.inf" << QByteArray("Label") << QByteArray("ITMS 8.6 RU3") << false;
    QTest::newRow("060 empty label") << "060.inf" << QByteArray("Label") << QByteArray() << false;
    QTest::newRow("067 first of two similar sections")
        << "067.inf" << QByteArray("Open") << QByteArray("MARK7X86.exe") << false;
    QTest::newRow("069 blanks around the equals sign")
        << "069.inf" << QByteArray("Open") << QByteArray("autorun.exe") << false;
    QTest::newRow("074 comments between keys")
        << "074.inf" << QByteArray("Action") << QByteArray("AutoRunPro.exe") << false;
#ifdef Q_OS_WIN
    // The system's reader takes a file with a UTF-16 byte-order mark as UTF-16.
    QTest::newRow("007 UTF-16 file read by the system")
        << "007.inf" << QByteArray("Icon") << QByteArray("autorun.ico") << false;
#else
    // In UTF-16 each ASCII letter takes two bytes, one of them zero, so the raw bytes hold no
    // [autorun] header to match.
    QTest::newRow("007 UTF-16 file as raw bytes finds nothing")
        << "007.inf" << QByteArray("Icon") << QByteArray() << false;
#endif
    // readDocumentFile brings the file into the document's code page first, so this row expects
    // the same value on every platform, unlike the one above.
    QTest::newRow("007 UTF-16 file opened as a document")
        << "007.inf" << QByteArray("Icon") << QByteArray("autorun.ico") << true;
    QTest::newRow("026 UTF-16 file opened as a document")
        << "026.inf" << QByteArray("Open") << QByteArray("execute.exe") << true;
}

void TestIniReader::corpusSpotChecks()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFETCH(bool, asDocument);
    // Asks for this one file, so a missing file skips its own rows and the others still run.
    if (const QString missing = testing::corpusMissing(name); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    const QString path = testing::corpusFolder().filePath(name);
    if (asDocument)
        QCOMPARE(IniReader::valueIn(readDocumentFile(path), "autorun", key), value);
    else
        QCOMPARE(IniReader(path).value("autorun", key), value);
}

// No window is used, so a main without a GUI application is enough and the test needs no display.
QTEST_GUILESS_MAIN(TestIniReader)
#include "tst_inireader.moc"
