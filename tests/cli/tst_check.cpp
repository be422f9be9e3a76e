// "vendaro2 check": a table of media made by the test, each with the
// findings expected; where a medium's root lies, from the system's list of
// mounts and on file systems mounted by the test.
#include "cli/check.h"
#include "main/documentfile.h"
#include "support/files.h"
#include "support/pebytes.h"
#include "support/reasons.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#endif

using namespace vendaro;
using namespace testing;

using Files = QMap<QString, QByteArray>;
// The data tables carry MediumKind values through QVariant, so Qt's metatype system has to know
// the type. The macro stands at global scope and before the first addColumn or QFETCH that uses
// it.
Q_DECLARE_METATYPE(vendaro::MediumKind)

namespace
{

// "chyba open", "upozornenie label": what the table expects of each finding.
QStringList outline(const QList<Finding> &findings)
{
    // The severity word is whatever findingLine() writes before its first colon. "chyba: open: A.
    // Zmena: b." with the key "open" becomes "chyba open". The order of the findings is kept, so
    // the tables fix that order as well.
    QStringList lines;
    for (const Finding &finding : findings) {
        const QString line = findingLine(finding);
        lines.append(line.section(u':', 0, 0) + u' ' + finding.key);
    }
    return lines;
}

// Serves both as the text searched for a row's mention and as the message when the search fails.
// The line break between findings keeps a mention from matching across two of them.
QString allLines(const QList<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines.append(findingLine(finding));
    return lines.join(u'\n');
}

// The text as UTF-16 with its byte-order mark.
QByteArray utf16(const QString &text, bool littleEndian = true)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar ch : text) {
        // Each QChar is one 16-bit unit and is split into two bytes. For U+65E5 low is E5 and high
        // is 65, written E5 65 in little-endian order and 65 E5 in big-endian.
        const char low = char(ch.unicode() & 0xFF);
        const char high = char(ch.unicode() >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// Keys are paths relative to the root with forward slashes, values are the bytes of the files.
// QVERIFY returns only from this helper, so after a failure the calling test still goes on, though
// it is already marked as failed.
void makeMedium(const QString &root, const Files &files)
{
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = QDir(root).filePath(it.key());
        // The folder has to exist before the file is written: for "bin/Setup.exe" this makes
        // "bin". mkpath() also succeeds when the folder is already there, as it is for a file in
        // the root.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        putBytes(path, it.value());
    }
}

// An empty 1.44 MB FAT12 floppy: its boot sector, two tables and an empty
// root folder.
QByteArray fatImage()
{
    // 1440 * 1024 bytes are 2880 sectors of 512 bytes, the number written at offset 19 below. The
    // zero fill already gives free table entries and an empty root folder, so only the boot sector
    // and the starts of the tables need values.
    QByteArray image(1440 * 1024, '\0');
    // Three bytes of jump instruction and eight of system name make the 11 bytes, which end where
    // the sector size begins at offset 11.
    const QByteArray boot("\xEB\x3C\x90MSDOS5.0", 11);
    image.replace(0, boot.size(), boot);
    putU16(image, 11, 512);  // bytes per sector
    image[13] = 1;           // sectors per cluster
    putU16(image, 14, 1);    // reserved sectors
    image[16] = 2;           // tables
    // 224 entries of 32 bytes take 14 sectors. With 1 reserved sector and 2 tables of 9, the data
    // begins at sector 33, leaving 2847 clusters of one sector. That is below 4085, the limit
    // under which a volume counts as FAT12.
    putU16(image, 17, 224);  // root entries
    putU16(image, 19, 2880); // sectors
    image[21] = char(0xF0);  // medium
    // 9 sectors hold 4608 bytes, or 3072 entries of 12 bits, enough for the 2847 clusters and the
    // two reserved entries.
    putU16(image, 22, 9);    // sectors per table
    putU16(image, 24, 18);   // sectors per track
    putU16(image, 26, 2);    // heads
    // This signature says that the serial number, the volume label and the file system name
    // follow.
    image[38] = 0x29;
    putU32(image, 39, 0x20261216);
    // The label field is 11 bytes and the type field 8, both padded with blanks, so the blanks in
    // the literal count: 11 + 8 = 19.
    image.replace(43, 19, QByteArray("VENDARO    FAT12   "));
    // The last two bytes of the boot sector must be 55 AA for it to be recognised as one.
    image[510] = 0x55;
    image[511] = char(0xAA);
    // The first table follows the one reserved sector and the second begins 9 sectors later, at
    // 10. The three bytes fill the two reserved 12-bit entries, and the first byte repeats the
    // medium byte at offset 21. Changing the reserved sectors or the table size means changing
    // these numbers too.
    for (const int table : {1, 10})
        image.replace(table * 512, 3, QByteArray("\xF0\xFF\xFF"));
    return image;
}

#ifdef Q_OS_LINUX
// The test's own mount namespace, so that what it mounts is seen by nothing
// else and goes away with it; "" when it has one, else why not.
QString ownMountNamespace()
{
    // A static initialiser runs once, so the process leaves the shared namespace a single time
    // however many rows ask. A failure is kept as well, and later rows get the same reason without
    // another try.
    static const QString reason = []() -> QString {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own (unshare: %1)")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        // A new namespace starts as a copy in which shared mounts still pass changes on to the
        // system's own. Making the whole tree private, recursively from the root, stops that;
        // without it the test's mounts could appear outside.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts cannot be made private (%1)")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    return reason;
}
#endif

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// "_data", if there is one, to fill the rows. The two names must therefore be changed together.
class TestCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void readingFailsAsOpenFails_data();
    void readingFailsAsOpenFails();
    void folderGivesItsAutorunInAnyCase();
    void onlyAFileNamedAutorunInfIsRead();
    void unreadableIconIsSaidToBeUnreadable();
    void placeInMountInfo_data();
    void placeInMountInfo();
    void mediaOnFileSystemsOfTheirOwn_data();
    void mediaOnFileSystemsOfTheirOwn();
    void reportCountsAndNamesTheFile();
};

// Each row is one medium: its files, the bytes of autorun.inf, the kind of medium, the findings
// expected in order as outline() writes them, and a piece of text that must appear in the
// findings. A row with nothing to mention gives QString(), which is found in any text.
void TestCheck::findings_data()
{
    QTest::addColumn<Files>("files"); // besides autorun.inf
    QTest::addColumn<QByteArray>("autorun");
    QTest::addColumn<MediumKind>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("mentions");

    const auto optical = MediumKind::Optical;
    const QByteArray ico = iconFile({iconBitmap(16)});
    // Holds both files that wizardFile names, so rows using the two together show only the
    // findings caused by the medium or by what they change.
    const Files programAndIcon{{"setup.exe", programWithIcons({1})}, {"a.ico", ico}};
    const QByteArray wizardFile = "[autorun]\r\nOpen=setup.exe\r\nIcon=a.ico\r\nAction=Spustit\r\n"
                                  "Label=Disk\r\n";

    QTest::newRow("the wizard's file on a disc")
        << programAndIcon << wizardFile << optical << QStringList() << QString();
    // Both keys come in one finding whose key is "Open, Action", not in two findings. The "(vfat)"
    // in the text comes from the file system that findings() sets for any kind other than Optical.
    QTest::newRow("the same on a USB disk")
        << programAndIcon << wizardFile << MediumKind::NotOptical
        << QStringList{"upozornenie Open, Action"}
        << "kľúče icon a label; ostatné použijú len z CD alebo DVD. Toto médium (vfat) nie je CD "
           "ani DVD.";
    // An unknown kind lowers the same finding from a warning to a note, because the keys may still
    // work.
    QTest::newRow("the same where the medium's kind is unknown")
        << programAndIcon << wizardFile << MediumKind::Unknown
        << QStringList{"poznámka Open, Action"}
        << "Či je toto médium (vfat) CD alebo DVD, sa nedá zistiť.";
    // The empty Action is left out of the finding: its key is "Open" alone, where the row with a
    // filled Action has "Open, Action".
    QTest::newRow("the wizard's empty icon, action and label are no fault")
        << Files{} << QByteArray("[autorun]\r\nOpen=msg * Ahoj\r\nIcon=\r\nAction=\r\nLabel=\r\n")
        << MediumKind::NotOptical << QStringList{"upozornenie Open"} << "; „Open“ použijú len";
    // The section name has to match as a whole; one that only begins with "autorun" does not
    // count.
    QTest::newRow("no autorun section")
        << Files{} << QByteArray("[Autorun2]\r\nopen=a.exe\r\n") << optical
        << QStringList{"chyba [autorun]"} << "chýba sekcia [autorun]";
    // An empty file can be read, so it yields a finding and the status Faults, not Unreadable.
    QTest::newRow("empty file") << Files{} << QByteArray() << optical
                                << QStringList{"chyba [autorun]"} << QString();
    QTest::newRow("header in other letters, comments, lines before it")
        << programAndIcon
        << QByteArray("; made by hand\nlabel=ignored\n[AutoRun]\n  icon = a.ico \n;open=x.exe\n")
        << optical << QStringList{"upozornenie label"}
        << "kľúč na riadku 2 je pred prvou sekciou; Windows ho nečíta.";
    // b.ico is not on the medium, yet there is no error for it: only the first value is looked up.
    // The finding names the key as the repeated line spells it.
    QTest::newRow("a key twice: the first is taken")
        << programAndIcon << QByteArray("[autorun]\r\nicon=a.ico\r\nICON=b.ico\r\n") << optical
        << QStringList{"upozornenie ICON"} << "prvý výskyt kľúča (riadok 2) a tento na riadku 3";
    QTest::newRow("a key twice: the first is checked")
        << programAndIcon << QByteArray("[autorun]\r\nicon=b.ico\r\nicon=a.ico\r\n") << optical
        << QStringList{"upozornenie icon", "chyba icon"} << "„b.ico“";
    QTest::newRow("an unknown key") << Files{} << QByteArray("[autorun]\r\nlabal=Disk\r\n")
                                    << optical << QStringList{"upozornenie labal"} << "nepozná";
    // Passes because the default verb has its command and the program of that command is on the
    // medium. Taking away either tool.exe or the command line would bring an error.
    QTest::newRow("keys of the context menu are known")
        << Files{{"tool.exe", "x"}}
        << QByteArray("[autorun]\r\nshell=verify\r\nshell\\verify=&Over\r\n"
                      "shell\\verify\\command=tool.exe /v\r\nUseAutoPlay=0\r\n")
        << optical << QStringList() << QString();
    QTest::newRow("a second autorun section")
        << Files{} << QByteArray("[autorun]\r\nlabel=A\r\n[x]\r\n[autorun]\r\nlabel=B\r\n")
        << optical << QStringList{"upozornenie [autorun]"} << "riadku 4";
    QTest::newRow("missing program") << Files{} << QByteArray("[autorun]\r\nopen=setup.exe\r\n")
                                     << optical << QStringList{"chyba open"} << "„setup.exe“";
    // Folder and file are both found whatever their case, also where the file system tells cases
    // apart. The backslash separates folders and "/s" is not part of the name.
    QTest::newRow("program in a folder, in other letters")
        << Files{{"bin/Setup.exe", "x"}} << QByteArray("[autorun]\r\nopen=BIN\\SETUP.EXE /s\r\n")
        << optical << QStringList() << QString();
    // The leading backslash means the root of the medium, not of the computer. The value begins
    // with a quote but does not end with one, so the reader leaves the quotes in place and they
    // hold the name together before "/s".
    QTest::newRow("program from the root, quoted, with blanks")
        << Files{{"my setup.exe", "x"}} << QByteArray("[autorun]\r\nopen=\"\\my setup.exe\" /s\r\n")
        << optical << QStringList() << QString();
    // The medium is empty, so this also shows that neither cmd.exe nor the web address is looked
    // for as a file on it.
    QTest::newRow("a page through the interpreter, as the wizard writes it")
        << Files{} << QByteArray("[autorun]\r\nOpen=cmd.exe /c \"start www.example.com\"\r\n")
        << optical << QStringList() << QString();
    // The interpreter removes the outer quotes after /c, which leaves the ampersand bare. It then
    // ends the start command, and "b=2" is run as a command of its own.
    QTest::newRow("a page with an ampersand through the interpreter, not quoted")
        << Files{}
        << QByteArray("[autorun]\r\nOpen=cmd.exe /c \"start http://www.example.com/?a=1&b=2\"\r\n")
        << optical << QStringList{"chyba Open"}
        << "znak „&“ mimo úvodzoviek ako koniec príkazu: Windows spustí „start "
           "http://www.example.com/?a=1“ a zvyšok „b=2“";
    // With the outer quotes gone, the address is still inside its own pair, so the ampersand is
    // kept. The empty pair before it is the window title: start takes its first quoted argument as
    // the title and would otherwise open no page.
    QTest::newRow("a page with an ampersand, quoted as the wizard writes it")
        << Files{}
        << QByteArray("[autorun]\r\nOpen=cmd.exe /c \"start \"\" "
                      "\"http://www.example.com/?a=1&b=2\"\"\r\n")
        << optical << QStringList() << QString();
    QTest::newRow("a page with a blank through the interpreter, not quoted")
        << Files{} << QByteArray("[autorun]\r\nopen=cmd /c start www.example.com/a b\r\n")
        << optical << QStringList{"chyba open"}
        << "start otvorí len „www.example.com/a“ a „b“ mu dá ako parametre";
    QTest::newRow("a file with a blank through the interpreter, not quoted")
        << Files{{"My Page.html", "x"}}
        << QByteArray("[autorun]\r\nopen=cmd /c \"start My Page.html\"\r\n") << optical
        << QStringList{"chyba open"} << "start otvorí len „My“ a „Page.html“";
    QTest::newRow("a file with a blank, quoted as the wizard writes it")
        << Files{{"My Page.html", "x"}}
        << QByteArray("[autorun]\r\nopen=cmd.exe /c \"start \"\" \"My Page.html\"\"\r\n") << optical
        << QStringList() << QString();
    // Text after a program's name is a normal parameter here, whereas after a page or document it
    // is an error, as in the two unquoted rows above.
    QTest::newRow("a program with parameters through start")
        << Files{{"tool.exe", "x"}} << QByteArray("[autorun]\r\nopen=cmd /c start tool.exe /x\r\n")
        << optical << QStringList() << QString();
    // The caret is removed before the search, so the file looked for is "a&b.html". In the second
    // command the quotes enclose just the name of a program, and the interpreter then keeps them.
    // The verb's text follows its command, so their order does not matter.
    QTest::newRow("an escaped ampersand, and a program the interpreter keeps quoted")
        << Files{{"my tool.exe", "x"}, {"a&b.html", "x"}}
        << QByteArray("[autorun]\r\nopen=cmd /c start a^&b.html\r\n"
                      "shell\\x\\command=cmd /c \"my tool.exe\"\r\nshell\\x=X\r\n")
        << optical << QStringList() << QString();
    // "command" is handled like cmd, and the option /max is passed over, so the file checked is
    // INICIAR.html.
    QTest::newRow("a missing file through the interpreter")
        << Files{} << QByteArray("[autorun]\r\nopen=command /c start /max INICIAR.html\r\n")
        << optical << QStringList{"chyba open"} << "„INICIAR.html“";
    // The quoted "Menu" is taken as the title, so no file of that name is looked for.
    QTest::newRow("a file through the interpreter, with a title")
        << Files{{"index.html", "x"}}
        << QByteArray("[autorun]\r\nopen=cmd /c start \"Menu\" index.html\r\n") << optical
        << QStringList() << QString();
    QTest::newRow("a message, as the wizard writes it")
        << Files{} << QByteArray("[autorun]\r\nOpen=msg * Ahoj svet\r\n") << optical
        << QStringList() << QString();
    // Only the medium can be examined, so a path with a drive letter gives no finding whether or
    // not the program exists.
    QTest::newRow("a program on another drive is not looked for")
        << Files{} << QByteArray("[autorun]\r\nopen=C:\\Windows\\x.exe\r\n") << optical
        << QStringList() << QString();
    // An empty open is a warning, unlike the empty icon, action and label that the wizard writes.
    QTest::newRow("an empty open") << Files{} << QByteArray("[autorun]\r\nopen=\r\n") << optical
                                   << QStringList{"upozornenie open"} << "prázdna";
    QTest::newRow("shellexecute of a missing page")
        << Files{} << QByteArray("[autorun]\r\nshellexecute=index.html\r\n") << optical
        << QStringList{"chyba shellexecute"} << "„index.html“";
    // The whole value is taken as the file name, so a blank needs no quotes here, unlike in open.
    QTest::newRow("shellexecute of a file with a blank")
        << Files{{"read me.html", "x"}} << QByteArray("[autorun]\r\nshellexecute=read me.html\r\n")
        << optical << QStringList() << QString();
    QTest::newRow("shellexecute of an address")
        << Files{} << QByteArray("[autorun]\r\nshellexecute=http://www.example.com/a b\r\n")
        << optical << QStringList() << QString();
    QTest::newRow("the wizard's custom entry, its program missing")
        << Files{}
        << QByteArray("[autorun]\r\nShell\\Option1=Menu\r\nShell\\Option1\\Command=b.exe\r\n")
        << optical << QStringList{"chyba Shell\\Option1\\Command"} << "„b.exe“";
    QTest::newRow("icon missing") << Files{} << QByteArray("[autorun]\r\nicon=a.ico\r\n") << optical
                                  << QStringList{"chyba icon"} << "na médiu nie je „a.ico“";
    QTest::newRow("icon that is text")
        << Files{{"a.ico", "[autorun]"}} << QByteArray("[autorun]\r\nicon=a.ico\r\n") << optical
        << QStringList{"chyba icon"} << "nie je ikona";
    // The file is there and begins as an icon, but its last 10 bytes are missing. The expected
    // text calls it incomplete, which is a different reason from not being an icon at all.
    QTest::newRow("icon file cut short")
        << Files{{"a.ico", ico.chopped(10)}} << QByteArray("[autorun]\r\nicon=a.ico\r\n") << optical
        << QStringList{"chyba icon"} << "neúplná";
    // Indexes count from 0, so 1 asks for a second icon that the file does not have.
    QTest::newRow("icon file with an index past its one icon")
        << Files{{"a.ico", ico}} << QByteArray("[autorun]\r\nicon=a.ico,1\r\n") << optical
        << QStringList{"chyba icon"} << "len jednu ikonu";
    // The value ends in "0" and not in a quote, so the reader keeps the quotes. The blank after
    // the comma does not spoil the index.
    QTest::newRow("icon quoted, with a blank and an index")
        << Files{{"my icon.ico", ico}} << QByteArray("[autorun]\r\nicon=\"my icon.ico\", 0\r\n")
        << optical << QStringList() << QString();
    // Index 1 is the second of the two icon groups, the one numbered 5. The name also differs in
    // case from the file.
    QTest::newRow("icon of a program")
        << Files{{"Setup.EXE", programWithIcons({4, 5})}}
        << QByteArray("[autorun]\r\nicon=setup.exe,1\r\n") << optical << QStringList() << QString();
    // A negative number names a group by its own number and not by position: -5 is group 5, which
    // is there.
    QTest::newRow("icon of a program by its number")
        << Files{{"setup.exe", programWithIcons({4, 5})}}
        << QByteArray("[autorun]\r\nicon=setup.exe,-5\r\n") << optical << QStringList()
        << QString();
    // The two groups have the indexes 0 and 1, so 2 is the first one past the end.
    QTest::newRow("icon index past the program's groups")
        << Files{{"setup.exe", programWithIcons({4, 5})}}
        << QByteArray("[autorun]\r\nicon=setup.exe,2\r\n") << optical << QStringList{"chyba icon"}
        << "má ikon 2";
    QTest::newRow("icon of a program without icons")
        << Files{{"setup.exe", programFile({})}} << QByteArray("[autorun]\r\nicon=setup.exe\r\n")
        << optical << QStringList{"chyba icon"} << "nemá v sebe žiadnu ikonu";
    // Only the first 0x220 bytes, 544, are kept. The program is to be called damaged, not a
    // program without icons, which is the row before.
    QTest::newRow("icon of a program cut short")
        << Files{{"setup.exe", programWithIcons({1}).left(0x220)}}
        << QByteArray("[autorun]\r\nicon=setup.exe\r\n") << optical << QStringList{"chyba icon"}
        << "poškodený";
    // 32 is the longest label without a warning and the next row has 33, so the two hold the limit
    // from both sides. The line has no line break after it and is still read.
    QTest::newRow("label of 32 letters")
        << Files{} << QByteArray("[autorun]\r\nlabel=" + QByteArray(32, 'x')) << optical
        << QStringList() << QString();
    QTest::newRow("label of 33 letters")
        << Files{} << QByteArray("[autorun]\r\nlabel=" + QByteArray(33, 'x')) << optical
        << QStringList{"upozornenie label"} << "názov má 33 znakov";
    // In code page 1250 F4 is "ô" and 9D is "ť". The label has ô, ť and ô again, and the text
    // lists each letter once, in the order of first appearance.
    QTest::newRow("label with Slovak letters")
        << Files{} << QByteArray("[autorun]\r\nlabel=M\xF4j disk \x9D\xF4\r\n") << optical
        << QStringList{"upozornenie label"} << "(„ôť“)";
    // The length is given because the literal contains zero bytes: 2 for the mark and 42 for the
    // 21 characters of "[autorun]", the line break and "icon=a.ico".
    QTest::newRow("a UTF-16 file, read as Open reads it")
        << Files{{"a.ico", ico}}
        << QByteArray("\xFF\xFE[\0a\0u\0t\0o\0r\0u\0n\0]\0\r\0\n\0i\0c\0o\0n\0=\0a\0.\0i\0c\0o\0",
                      44)
        << optical << QStringList() << QString();

    // A program's name with a blank.
    QTest::newRow("a program's name with a blank, not quoted")
        << Files{{"My Setup.exe", "x"}} << QByteArray("[autorun]\r\nopen=My Setup.exe /s\r\n")
        << optical << QStringList{"chyba open"}
        << "Windows spustí „My“, nie „My Setup.exe“: meno s medzerou nie je v úvodzovkách. "
           "Zmena: premenujte súbor bez medzier, alebo napíšte meno v dvojitých úvodzovkách: "
           "open=\"\"My Setup.exe\" /s\"";
    // Quotes that enclose the entire value are removed when the file is read. What is left is the
    // unquoted name of the row before, so the program started would again be "My".
    QTest::newRow("a program's name with a blank, its quotes dropped by the reader")
        << Files{{"My Setup.exe", "x"}} << QByteArray("[autorun]\r\nopen=\"My Setup.exe\"\r\n")
        << optical << QStringList{"chyba open"}
        << "bolo v úvodzovkách okolo celej hodnoty, a tie čítanie súboru odoberie";
    // Reading removes the outer pair and leaves the inner one, which holds the name together.
    QTest::newRow("a program's name with a blank, quoted twice")
        << Files{{"My Setup.exe", "x"}} << QByteArray("[autorun]\r\nopen=\"\"My Setup.exe\"\"\r\n")
        << optical << QStringList() << QString();

    // Sections of the architecture.
    QTest::newRow("only an Amd64 section: 64-bit Windows reads it")
        << programAndIcon << QByteArray("[AutoRun.Amd64]\r\nicon=a.ico\r\n") << optical
        << QStringList{"poznámka [AutoRun.Amd64]", "upozornenie [autorun]"}
        << "32-bitové Windows zo súboru nič neprečítajú";
    // a.ico is on the medium and b.ico is not, so the error shows which section was checked. Its
    // key carries the section name in front to set it apart from one in [autorun].
    QTest::newRow("a broken Amd64 section is read in the place of [autorun]")
        << programAndIcon
        << QByteArray("[autorun]\r\nicon=a.ico\r\n[autorun.amd64]\r\nicon=b.ico\r\n") << optical
        << QStringList{"poznámka [AutoRun.Amd64]", "chyba [AutoRun.Amd64] icon"}
        << "64-bitové Windows čítajú sekciu [AutoRun.Amd64] (riadok 3) a sekciu [autorun] "
           "(riadok 1) vynechajú";

    // Files in Unicode, and the editor's limits, which check has not.
    QTest::newRow("UTF-16LE with a Japanese label, read as Unicode")
        << Files{} << utf16(QStringLiteral("[autorun]\r\nlabel=日本語のディスク\r\n")) << optical
        << QStringList() << QString();
    // The same word gives a warning in a file of single bytes, where its letters depend on the
    // code page. In UTF-16 they do not, so nothing is reported.
    QTest::newRow("UTF-16LE with Slovak letters: no code page")
        << Files{} << utf16(QStringLiteral("[autorun]\r\nlabel=Môj disk\r\n")) << optical
        << QStringList() << QString();
    QTest::newRow("UTF-16BE: not read as Unicode by Windows 10")
        << Files{} << utf16(QStringLiteral("[autorun]\r\nlabel=Disk\r\n"), false) << optical
        << QStringList{"upozornenie [autorun]"} << "big-endian (značka FE FF)";
    QTest::newRow("a UTF-8 mark glued to [autorun] hides the section")
        << Files{} << QByteArray("\xEF\xBB\xBF[autorun]\r\nlabel=Disk\r\n") << optical
        << QStringList{"chyba [autorun]"}
        << "značku berie ako tri znaky prvého riadka, a riadok „[autorun]“ preto nie je "
           "hlavičkou sekcie";
    QTest::newRow("a UTF-8 mark on a line of its own")
        << Files{} << QByteArray("\xEF\xBB\xBF\r\n[autorun]\r\nlabel=Disk\r\n") << optical
        << QStringList() << QString();
    QTest::newRow("a comment line of 200,000 characters")
        << Files{} << QByteArray("[autorun]\r\n;" + QByteArray(200000, 'x') + "\r\nlabel=Disk\r\n")
        << optical << QStringList() << QString();

    // Reasons.
    QTest::newRow("a bitmap as the icon")
        << Files{{"pic.bmp", QByteArray("BM") + QByteArray(60, '\0')}}
        << QByteArray("[autorun]\r\nicon=pic.bmp\r\n") << optical << QStringList() << QString();
    // The full count is reported, so the value is not cut before it is measured.
    QTest::newRow("a label of 3,000 letters, with its length")
        << Files{} << QByteArray("[autorun]\r\nlabel=" + QByteArray(3000, 'x') + "\r\n") << optical
        << QStringList{"upozornenie label"} << "názov má 3000 znakov";
    // Both keys only show text, so wrong letters are a warning for each of them. The mention is
    // from the second finding: 9E is "ž" in code page 1250.
    QTest::newRow("letters outside ASCII in the action and a menu entry are only shown")
        << Files{{"a.exe", "x"}}
        << QByteArray(
               "[autorun]\r\naction=Spusti\x9D\r\nshell\\x=\x9E\r\nshell\\x\\command=a.exe\r\n")
        << optical << QStringList{"upozornenie action", "upozornenie shell\\x"}
        << "(„ž“) Windows ukáže správne, len keď má kódovú stránku 1250 (stredoeurópske Windows); "
           "inde ich ukáže ako iné znaky.";
    // The file exists under the name "ť.exe", whose first letter is C5 A5 in UTF-8 and 9D in the
    // single-byte autorun.inf. It is found, so the finding is a warning about other code pages and
    // not an error about a missing program.
    QTest::newRow("letters outside ASCII in a program's name")
        << Files{{"\xC5\xA5.exe", "x"}} << QByteArray("[autorun]\r\nopen=\x9D.exe\r\n") << optical
        << QStringList{"upozornenie open"} << "súbor s nimi v mene nenájde";

    // Verbs of the context menu and the other keys.
    QTest::newRow("a verb without its command")
        << Files{} << QByteArray("[autorun]\r\nshell\\verify=&Over\r\n") << optical
        << QStringList{"chyba shell\\verify"} << "chýba kľúč „shell\\verify\\command“";
    // The verb that is defined is "verify", the default names "verfy". The error belongs to the
    // key shell, while the verb itself has its command and passes.
    QTest::newRow("the default verb not defined")
        << Files{{"tool.exe", "x"}}
        << QByteArray("[autorun]\r\nshell=verfy\r\nshell\\verify\\command=tool.exe\r\n") << optical
        << QStringList{"chyba shell"} << "predvolený príkaz „verfy“ nie je definovaný";
    QTest::newRow("a verb with a blank")
        << Files{{"tool.exe", "x"}}
        << QByteArray("[autorun]\r\nshell\\my verb=Over\r\nshell\\my verb\\command=tool.exe\r\n")
        << optical << QStringList{"chyba shell\\my verb"} << "má medzeru";
    // The value after "@" is a file and a resource number. Only the part before the comma,
    // "res.dll", is looked for on the medium.
    QTest::newRow("an action from a file that is missing")
        << Files{} << QByteArray("[autorun]\r\naction=@res.dll,-101\r\n") << optical
        << QStringList{"chyba action"} << "berie ho zo súboru „res.dll“, ktorý na médiu nie je";
    QTest::newRow("an action from a file that is there")
        << Files{{"res.dll", "x"}} << QByteArray("[autorun]\r\naction=@res.dll,-101\r\n") << optical
        << QStringList() << QString();
    QTest::newRow("UseAutoPlay=1 hides open")
        << Files{{"setup.exe", "x"}}
        << QByteArray("[autorun]\r\nopen=setup.exe\r\nUseAutoPlay=1\r\n") << optical
        << QStringList{"upozornenie UseAutoPlay"} << "neponúkne program z open";
    QTest::newRow("content sections: good and bad values")
        << Files{{"music/a.mp3", "x"}}
        << QByteArray("[autorun]\r\nlabel=Disk\r\n[Content]\r\nMusicFiles=Y\r\nVideoFiles=maybe\r\n"
                      "Pictures=1\r\n[ExclusiveContentPaths]\r\n\\music\r\n\\photos\r\n"
                      "[IgnoreContentPaths]\r\nC:\\temp\r\n")
        << optical
        << QStringList{"upozornenie [Content] VideoFiles", "upozornenie [Content] Pictures",
                       "upozornenie [ExclusiveContentPaths]", "upozornenie [IgnoreContentPaths]"}
        << "na médiu nie je priečinok „\\photos“ (riadok 9)";
}

void TestCheck::findings()
{
    QFETCH(Files, files);
    QFETCH(QByteArray, autorun);
    QFETCH(MediumKind, kind);
    QFETCH(QStringList, expected);
    QFETCH(QString, mentions);

    QTemporaryDir medium;
    makeMedium(medium.path(), files);
    putBytes(medium.filePath("autorun.inf"), autorun);
    // The place is filled in by hand, so the result does not depend on where the temporary folder
    // lies. With atRoot set, the error about a file outside the root of a medium does not mix with
    // the findings of the row.
    MediumPlace place;
    place.atRoot = true;
    place.root = medium.path();
    place.kind = kind;
    place.fileSystem = kind == MediumKind::Optical ? "iso9660" : "vfat";
    const CheckResult result = checkMedium(medium.path(), place);
    QCOMPARE(outline(result.findings), expected);
    QVERIFY2(allLines(result.findings).contains(mentions), qPrintable(allLines(result.findings)));
    // The status follows from the row itself: one "chyba" among the expected findings means
    // Faults, while warnings and notes alone leave it Fine. The blank in the pattern ends the
    // severity word.
    const bool faults = expected.filter(QRegularExpression("^chyba ")).size() > 0;
    QCOMPARE(result.status, faults ? CheckResult::Faults : CheckResult::Fine);
}

void TestCheck::readingFailsAsOpenFails_data()
{
    QTest::addColumn<QString>("name"); // made in the folder, or "" for nothing
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no file") << QString() << QByteArray() << reason(MissingFile);
    // The length counts past the zero byte: 9 for "[autorun]", 1 for the zero and 10 for
    // "open=a.exe". Without it the array would end at the zero and the row would test an ordinary
    // file.
    QTest::newRow("zero bytes, not UTF-16")
        << "autorun.inf" << QByteArray("[autorun]\0open=a.exe", 20)
        << "The file contains NUL characters, so it is not a single-byte text file";
}

void TestCheck::readingFailsAsOpenFails()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // From here on this variable hides the function reason() that the data slot calls, so the
    // function cannot be called by its plain name in this body.
    QFETCH(QString, reason);
    QTemporaryDir medium;
    if (!name.isEmpty())
        putBytes(medium.filePath(name), bytes);
    const CheckResult result = checkMedium(medium.path());
    QCOMPARE(result.status, CheckResult::Unreadable);
    // The path ends in autorun.inf even in the row where no such file was made: the error is
    // expected to name the file that was looked for.
    const QString path = medium.filePath("autorun.inf");
    QCOMPARE(result.readError, cannotOpenText(nativeAbsolute(path), reason));
    // For a file that cannot be read the report is the error alone, without the line that names
    // the file and without counts.
    QCOMPARE(checkReport(result), result.readError + ".\n");
}

void TestCheck::folderGivesItsAutorunInAnyCase()
{
    QTemporaryDir medium;
    putBytes(medium.filePath("AutoRun.INF"), "[autorun]\r\nlabel=Disk\r\n");
    // A name that only begins with autorun.inf must not be chosen. Its content has no section, so
    // reading it would give an error instead of no findings.
    putBytes(medium.filePath("autorun.inf.bak"), "nothing");
    MediumPlace place;
    place.atRoot = true;
    place.kind = MediumKind::Optical;
    const CheckResult result = checkMedium(medium.path(), place);
    // The path keeps the spelling found on the medium, not the one searched for.
    QCOMPARE(result.file, medium.filePath("AutoRun.INF"));
    QCOMPARE(result.status, CheckResult::Fine);
    QVERIFY(result.findings.isEmpty());
}

void TestCheck::onlyAFileNamedAutorunInfIsRead()
{
    QTemporaryDir medium;
    // The content is faultless on purpose, so the single finding can only come from the file's
    // name.
    putBytes(medium.filePath("notes.txt"), "[autorun]\r\nlabel=Disk\r\n");
    MediumPlace place;
    place.atRoot = true;
    place.kind = MediumKind::Optical;
    const CheckResult result = checkMedium(medium.filePath("notes.txt"), place);
    QCOMPARE(outline(result.findings), QStringList{"chyba notes.txt"});
    QVERIFY(findingLine(result.findings.front()).contains("len súbor s menom autorun.inf"));
    QCOMPARE(result.status, CheckResult::Faults);
}

void TestCheck::unreadableIconIsSaidToBeUnreadable()
{
#ifdef Q_OS_WIN
    QSKIP(
        "Permission bits are POSIX; Windows refuses through access lists, which are not set here");
#endif
    QTemporaryDir medium;
    putBytes(medium.filePath("a.ico"), iconFile({iconBitmap(16)}));
    putBytes(medium.filePath("autorun.inf"), "[autorun]\r\nicon=a.ico\r\n");
    // An empty set of permissions is mode 000. Removing the temporary folder later still works,
    // because deleting a file depends on the rights of its folder.
    QVERIFY(QFile::setPermissions(medium.filePath("a.ico"), QFileDevice::Permissions()));
    // Tries the open instead of asking who the user is, since a superuser reads the file
    // regardless of its mode and the expected error would not come.
    if (QFile file(medium.filePath("a.ico")); file.open(QIODevice::ReadOnly))
        QSKIP("this user reads a file of mode 000 (the superuser does)");
    MediumPlace place;
    place.atRoot = true;
    place.kind = MediumKind::Optical;
    const CheckResult result = checkMedium(medium.path(), place);
    // The icon exists but cannot be opened. The finding has to say so, and not claim that it is
    // missing or is no icon.
    QCOMPARE(outline(result.findings), QStringList{"chyba icon"});
    QVERIFY2(findingLine(result.findings.front()).contains("súbor „a.ico“ sa nedá prečítať"),
             qPrintable(findingLine(result.findings.front())));
}

// The rows are looked up in the mount list inside placeInMountInfo(), so a row and its line there
// have to be changed together.
void TestCheck::placeInMountInfo_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("atRoot");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("fileSystem");
    QTest::addColumn<MediumKind>("kind");

    QTest::newRow("root of the system") << "/" << true << "/"
                                        << "ext4" << MediumKind::Unknown;
    QTest::newRow("folder of the system") << "/home/ana" << false << "/"
                                          << "ext4" << MediumKind::Unknown;
    // The folder is given with a real blank while the list has "\040", so the row passes only if
    // the mount point is decoded before it is compared.
    QTest::newRow("USB stick, a mount point with a blank")
        << "/media/ana/MY STICK" << true << "/media/ana/MY STICK"
        << "vfat" << MediumKind::NotOptical;
    QTest::newRow("folder on the USB stick")
        << "/media/ana/MY STICK/soft" << false << "/media/ana/MY STICK"
        << "vfat" << MediumKind::NotOptical;
    QTest::newRow("CD") << "/media/ana/DISC" << true << "/media/ana/DISC"
                        << "iso9660" << MediumKind::Optical;
    QTest::newRow("Blu-ray") << "/media/ana/BD" << true << "/media/ana/BD"
                             << "udf" << MediumKind::Optical;
    // The image lies on a loop device and not on a drive, and still counts as optical.
    QTest::newRow("disc image") << "/media/ana/IMAGE" << true << "/media/ana/IMAGE"
                                << "udf" << MediumKind::Optical;
    // The list has ntfs3 and then exfat at /mnt/usb. A later mount covers the earlier one, so the
    // last match is the one in view.
    QTest::newRow("two mounts at one point: the later one") << "/mnt/usb" << true << "/mnt/usb"
                                                            << "exfat" << MediumKind::NotOptical;
    // /mnt/a is in the list, and "/mnt/ab" begins with the same letters without lying in it. The
    // comparison has to stop at a slash, which leaves "/" as the mount.
    QTest::newRow("a name that only begins like a mount point") << "/mnt/ab" << false << "/"
                                                                << "ext4" << MediumKind::Unknown;
    QTest::newRow("memory file system") << "/mnt/a" << true << "/mnt/a"
                                        << "tmpfs" << MediumKind::Unknown;
}

void TestCheck::placeInMountInfo()
{
    QFETCH(QString, folder);
    QFETCH(bool, atRoot);
    QFETCH(QString, root);
    QFETCH(QString, fileSystem);
    QFETCH(MediumKind, kind);
    // Lines as Linux writes them; a blank in a mount point is "\040".
    const QByteArray mounts =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:35 / /tmp rw shared:2 - tmpfs tmpfs rw\n"
        "51 22 8:17 / /media/ana/MY\\040STICK rw,nosuid shared:30 - vfat /dev/sdb1 rw\n"
        "52 22 11:0 / /media/ana/DISC ro shared:31 - iso9660 /dev/sr0 ro\n"
        "53 22 11:1 / /media/ana/BD ro - udf /dev/sr1 ro\n"
        "54 22 7:0 / /media/ana/IMAGE ro - udf /dev/loop0 ro\n"
        "55 22 8:33 / /mnt/usb rw - ntfs3 /dev/sdc1 rw\n"
        "56 22 8:34 / /mnt/usb rw - exfat /dev/sdc2 rw\n"
        "57 22 0:50 / /mnt/a rw - tmpfs none rw\n";
    // The list is passed in as text, so the test needs no mounts and runs on any system. Some
    // lines have a "shared:" field before the lone "-" and others have none, so the file system
    // cannot be found by a fixed column, only after that dash.
    const MediumPlace place = vendaro::placeInMountInfo(mounts, folder);
    QCOMPARE(place.atRoot, atRoot);
    QCOMPARE(place.root, root);
    QCOMPARE(place.fileSystem, fileSystem);
    QCOMPARE(place.kind, kind);
}

void TestCheck::mediaOnFileSystemsOfTheirOwn_data()
{
    QTest::addColumn<QString>("fileSystem"); // mounted by the test; "" for none
    QTest::addColumn<QString>("folder");     // the medium's folder below it
    QTest::addColumn<bool>("givenAsFolder");
    QTest::addColumn<QStringList>("expected");

    // "Open" is read from discs only: a note where the kind of medium is
    // unknown (a memory file system), a warning on a FAT stick.
    const QStringList unknownKind{"poznámka Open"};
    // A warning, since vfat tells that the medium is no disc, where tmpfs leaves the question
    // open.
    const QStringList stick{"upozornenie Open"};
    QTest::newRow("root of a memory file system, the folder given") << "tmpfs"
                                                                    << "" << true << unknownKind;
    QTest::newRow("root of a memory file system, the file given") << "tmpfs"
                                                                  << "" << false << unknownKind;
    // A file below the root brings an error of its own, which comes before the finding about Open.
    QTest::newRow("folder below the root")
        << "tmpfs"
        << "soft/cd" << true << QStringList{"chyba autorun.inf", "poznámka Open"};
    QTest::newRow("root of a FAT disk image") << "vfat"
                                              << "" << true << stick;
    QTest::newRow("folder on a FAT disk image")
        << "vfat"
        << "cd" << true << QStringList{"chyba autorun.inf", "upozornenie Open"};
    // Where the test's own folder lies, the kind differs (a hard disk on
    // Windows): only the first finding is compared.
    QTest::newRow("folder of the test's own") << ""
                                              << "" << true << QStringList{"chyba autorun.inf"};
}

void TestCheck::mediaOnFileSystemsOfTheirOwn()
{
    QFETCH(QString, fileSystem);
    QFETCH(QString, folder);
    QFETCH(bool, givenAsFolder);
    QFETCH(QStringList, expected);
    QTemporaryDir base;
    // The mount point is a subfolder, so the disk image can lie beside it in the base folder and
    // is not covered by the mount.
    const QString mountPoint = base.filePath("medium");
    QVERIFY(QDir().mkpath(mountPoint));
    bool mounted = false;
#ifdef Q_OS_LINUX
    if (!fileSystem.isEmpty()) {
        if (const QString why = ownMountNamespace(); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("the test cannot mount a file system: ") + why));
        // Stays empty on success. Both ways of mounting put their reason here, so one check below
        // decides about skipping.
        QString why;
        if (fileSystem == QLatin1String("tmpfs")) {
            if (::mount("vendaro-test", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                        "size=4m") != 0)
                why = QString::fromLocal8Bit(std::strerror(errno));
        } else {
            // A 1.44 MB FAT image made by the test, mounted through a loop device.
            const QString image = base.filePath("disk.img");
            // The image must be complete on the disk before the mount program opens it.
            putBytes(image, fatImage());
            QProcess mount;
            mount.start("mount", {"-t", fileSystem, "-o", "loop", image, mountPoint});
            // Three failures are told apart from success: the program did not start or finish in
            // time, it crashed, or it returned a code other than 0. If it never started there is
            // no error output, so the text comes from QProcess.
            if (!mount.waitForFinished() || mount.exitStatus() != QProcess::NormalExit ||
                mount.exitCode() != 0)
                why = mount.error() == QProcess::FailedToStart
                          ? mount.errorString()
                          : QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
        }
        if (!why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("the test cannot mount %1: %2").arg(fileSystem, why)));
        // Set only after the check above, so the guard never unmounts something that was not
        // mounted.
        mounted = true;
    }
    // Declared after base and therefore run before it is destroyed: the file system is detached
    // first and the temporary folder removed afterwards. The guard also runs when a failed check
    // returns early. MNT_DETACH takes the mount away even if something on it is still open.
    const auto unmount = qScopeGuard([&] {
        if (mounted)
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
    });
#else
    if (!fileSystem.isEmpty())
        QSKIP("file systems are mounted by this test on Linux only");
#endif
    const QString medium = QDir(mountPoint).filePath(folder);
    // Made after mounting, so the folder and its files lie on the mounted file system; made
    // earlier they would be hidden beneath it.
    QVERIFY(QDir().mkpath(medium));
    putBytes(QDir(medium).filePath("setup.exe"), programWithIcons({1}));
    putBytes(QDir(medium).filePath("autorun.inf"),
             "[autorun]\r\nOpen=setup.exe\r\nIcon=setup.exe,0\r\nLabel=Disk\r\n");
    // No place is given here, unlike in findings(), so checkMedium() has to work out the root and
    // the kind from the real mounts. Given the folder or the file itself, it must reach the same
    // result.
    const CheckResult result =
        checkMedium(givenAsFolder ? medium : QDir(medium).filePath("autorun.inf"));
    QStringList found = outline(result.findings);
    // The finding about Open depends on the disk under the temporary folder, so only the one about
    // the location is left to compare.
    if (!mounted)
        found = found.mid(0, 1);
    QCOMPARE(found, expected);
    // The message names the folder in canonical form, because the temporary path may run through a
    // symbolic link. Which root it names is checked only for a file system mounted here, since
    // elsewhere the test does not know it.
    if (expected.contains("chyba autorun.inf")) {
        const QString line = findingLine(result.findings.front());
        QVERIFY2(line.contains(QDir::toNativeSeparators(QDir(medium).canonicalPath())),
                 qPrintable(line));
        if (mounted)
            QVERIFY2(line.contains(
                         QStringLiteral("(ten je „%1“)").arg(QDir(mountPoint).canonicalPath())),
                     qPrintable(line));
    }
}

void TestCheck::reportCountsAndNamesTheFile()
{
    // Built by hand, without a medium, so this fixes only the wording and layout of the report.
    CheckResult result;
    result.file = "/m/autorun.inf";
    // The name as the system writes it.
    const QString shown = QDir::toNativeSeparators(result.file);
    QCOMPARE(checkReport(result),
             "Súbor: " + shown + "\nBez nálezov: Windows súbor prečíta tak, ako je napísaný.\n");
    // Errors stand on both sides of a note to show that the report keeps the order given and does
    // not sort by severity. The last line counts 2 errors and 1 note, and names the warnings even
    // though there are 0.
    result.findings = {{Severity::Error, "open", "A.", "b."},
                       {Severity::Note, "action", "C.", "d."},
                       {Severity::Error, "icon", "E.", "f."}};
    QCOMPARE(checkReport(result), "Súbor: " + shown +
                                      "\n"
                                      "chyba: open: A. Zmena: b.\n"
                                      "poznámka: action: C. Zmena: d.\n"
                                      "chyba: icon: E. Zmena: f.\n"
                                      "Chyby: 2, upozornenia: 0, poznámky: 1.\n");
}

// Runs with a core application and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestCheck)
#include "tst_check.moc"
