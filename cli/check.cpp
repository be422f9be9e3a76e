/*
 * Judges the autorun.inf of a medium and puts into words, in Slovak, what Windows does with its
 * lines and what to change. A given path is resolved to a file, the file is read into bytes for
 * the INI reader, and a Checker walks its sections and collects findings, which the report
 * functions turn into text. Files named in values are looked for below the folder that holds the
 * autorun.inf, which stands for the medium's root. Parsed entries come from IniReader, while
 * checks that need the raw line go back to the same bytes by line number, so both have to count
 * lines alike. The order of the calls in check is the order of the findings in the report.
 */
#include "cli/check.h"

#include "cli/iconfile.h"
#include "main/codepage.h"
#include "main/documentfile.h"
#include "main/documentfile_p.h"
#include "wizard/inireader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

namespace vendaro
{

namespace
{

// Longest medium name Windows takes.
constexpr int LongestLabel = 32;
// Icons are read whole; a larger file is no icon Windows would show.
constexpr qint64 LargestIconFile = qint64(256) << 20;

// The quotation marks are the Slovak pair, low to open and high to close, to fit the texts they
// stand in.
QString quoted(const QString &text)
{
    return u'„' + text + u'“';
}

// The file the path names: itself, or the autorun.inf of a folder in any
// letter case (Windows does not tell "AUTORUN.INF" from "autorun.inf").
QString autorunFileOf(const QString &path)
{
    // A path that does not exist is no folder either, so it is passed on unchanged and its failure
    // shows up when check reads it.
    const QFileInfo info(path);
    if (!info.isDir())
        return path;
    const QDir folder(path);
    // Hidden and system files are listed too, because an autorun.inf often carries those
    // attributes. Sorting by name settles which file is taken where a case-sensitive file system
    // holds several spellings.
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names)
        if (name.compare(QLatin1String("autorun.inf"), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    // With no such file in the folder the usual name is returned all the same, so that the reading
    // that follows has a path to fail on.
    return folder.filePath(QStringLiteral("autorun.inf"));
}

// ---- Files named by the keys ------------------------------------------------------------

// A path Windows cannot be asked about from here: another drive, a network
// share, or one built from the system's variables.
bool isBeyondTheMedium(const QString &path)
{
    // Only the second character is looked at for a drive, so "E:\a.exe" and "E:a.exe" both count,
    // and one "%" anywhere is enough. Most callers take true as "cannot be judged" and report
    // nothing; checkContentSections reports it, since a folder of the medium is required there.
    return (path.size() >= 2 && path.at(1) == u':') || path.startsWith(QLatin1String("\\\\")) ||
           path.contains(u'%');
}

bool looksLikeAddress(const QString &target)
{
    return target.contains(QLatin1String("://")) ||
           target.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ||
           target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

// The file at `relative` below the medium's root, each part of the path
// matched as Windows matches names, without regard to letter case.
std::optional<QString> findOnMedium(const QString &root, const QString &relative,
                                    bool folder = false)
{
    // Empty parts are skipped, so "\hudba\", "hudba" and "/hudba" all lead to the same folder
    // below the root.
    QString current = root;
    const QStringList parts =
        QString(relative).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    // An empty path, or one made of slashes alone, has no parts and counts as not found rather
    // than as the root itself.
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        // At the root ".." stays where it is, so "..\..\a.ico" is looked for as "a.ico". The
        // comparison is one of strings and works because path() takes off just what filePath() put
        // on.
        if (part == QLatin1String("..")) {
            if (current != root)
                current = QFileInfo(current).path();
            continue;
        }
        const QDir folder(current);
        // Each level is listed instead of asking for the name directly, because a case-sensitive
        // file system would deny "ICON.ICO" where "icon.ico" lies.
        const QStringList entries = folder.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QString match;
        for (const QString &entry : entries) {
            // An exact spelling wins and ends the search; otherwise the first entry in name order
            // that differs only in letter case is kept. With "Icon.ico" and "icon.ico" side by
            // side, "icon.ico" finds itself and "ICON.ICO" finds whichever is listed first.
            if (entry == part) {
                match = entry;
                break;
            }
            if (match.isEmpty() && entry.compare(part, Qt::CaseInsensitive) == 0)
                match = entry;
        }
        if (match.isEmpty())
            return std::nullopt;
        current = folder.filePath(match);
    }
    // What the last part turned out to be decides: a folder called "setup.exe" is no program, and
    // a file is no content folder.
    if (folder ? !QFileInfo(current).isDir() : !QFileInfo(current).isFile())
        return std::nullopt;
    return current;
}

// A command line cut behind its first word. `quoted` keeps what taking off the quotes would lose:
// readCommand needs it to tell start's title from its target, and checkBlankInName to leave names
// alone that were quoted.
struct Split {
    QString first;
    QString rest;
    bool quoted = false;
};

// The first word of a command line (a quoted one whole) and the rest.
Split splitFirst(const QString &text)
{
    const QString line = text.trimmed();
    Split split;
    if (line.startsWith(u'"')) {
        // For "a b" c with quotes around a b, the closing quote is at 4, so `first` is the three
        // characters a b and `rest` is c. Without a closing quote everything behind the opening
        // one is the first word and `rest` stays empty. An empty pair gives an empty `first` with
        // `quoted` set.
        const qsizetype close = line.indexOf(u'"', 1);
        split.quoted = true;
        split.first = line.mid(1, close < 0 ? -1 : close - 1);
        split.rest = close < 0 ? QString() : line.mid(close + 1).trimmed();
        return split;
    }
    qsizetype blank = 0;
    while (blank < line.size() && !line.at(blank).isSpace())
        ++blank;
    split.first = line.left(blank);
    split.rest = line.mid(blank).trimmed();
    return split;
}

// Compares whole names without regard to letter case; the candidates are read as Latin-1, so keep
// them plain ASCII.
bool isOneOf(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names)
        if (name.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Programs of the system that a command line may start without a path.
bool isSystemProgram(const QString &name)
{
    // Only the bare name matches. With a folder before it, as in "tools\cmd.exe", the program is
    // taken for one on the medium and looked for there.
    return isOneOf(name,
                   {"cmd", "cmd.exe", "command", "command.com", "msg", "msg.exe", "explorer",
                    "explorer.exe", "rundll32", "rundll32.exe", "mshta", "mshta.exe", "wscript",
                    "wscript.exe", "cscript", "cscript.exe", "notepad", "notepad.exe", "start"});
}

// What a command line does, as far as the file on the medium goes.
struct CommandReading {
    // The file on the medium it needs, or "" when it needs none there: a
    // program of its own, or what the interpreter's start command opens.
    QString file;
    // A character the interpreter takes outside quotes as the end of the
    // command ("&", "|", "<", ">"), with the command before it and the text after.
    QChar separator;
    // Both stay empty while `separator` is null, which is the test for whether they mean anything.
    QString before;
    QString after;
    // start's target when it was not quoted and has more words behind it,
    // which start passes on as parameters instead of opening one name.
    QString startTarget;
    // Empty when the target was quoted or stood alone; checkInterpreter relies on that to skip its
    // check of start.
    QString startRest;
};

// What "cmd /c" runs of the text behind /c. Its rule: the quotes are kept
// only where there are exactly two, around a program's name with a blank
// and no special character; otherwise a leading quote and the last quote
// of the line are removed.
QString interpreterText(const QString &text)
{
    if (!text.startsWith(u'"'))
        return text;
    // A lone quote at the very beginning is also the last one, so it alone is removed; the general
    // case below would ask for a length of -1 and so take the whole rest.
    const qsizetype last = text.lastIndexOf(u'"');
    if (last == 0)
        return text.mid(1);
    // Two quotes around the whole of "my tool.exe" pass the pattern, which wants a blank, no
    // special character and a program's ending, so they stay. Without them the name would later be
    // cut at its blank.
    if (text.count(u'"') == 2 && last == text.size() - 1) {
        const QString inner = text.mid(1, last - 1);
        static const QRegularExpression program(
            QStringLiteral("^[^&<>()@^|]* [^&<>()@^|]*\\.(exe|bat|cmd)$"),
            QRegularExpression::CaseInsensitiveOption);
        if (program.match(inner).hasMatch())
            return text; // names a program (".com" more often ends an address): kept
    }
    // The text behind the last quote is kept. The line "start "" "a b.html"" has six quotes, loses
    // its outer two and becomes start "" "a b.html", which readCommand can then take apart.
    return text.mid(1, last - 1) + text.mid(last + 1);
}

// The first command of an interpreter's line: up to a separator outside
// quotes ("^" escapes the character after it outside quotes).
void splitAtSeparator(const QString &line, CommandReading &reading, QString &first)
{
    // Quotes are copied into `first` as they come, since splitFirst needs them afterwards; here
    // they only switch whether separators and carets count.
    bool inQuotes = false;
    // readCommand passes its own `rest` as `first` after making `line` from it. Clearing is
    // harmless to `line` because interpreterText returns a QString of its own; passing the same
    // variable for both would empty the input.
    first.clear();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (ch == u'"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && ch == u'^') {
            // The character behind the caret is taken over without being looked at, so a^&b
            // becomes a&b with no separator found, and an escaped quote does not switch
            // `inQuotes`. A caret at the end of the line is dropped.
            if (++i < line.size())
                first += line.at(i); // the interpreter drops the caret
            continue;
        } else if (!inQuotes && (ch == u'&' || ch == u'|' || ch == u'<' || ch == u'>')) {
            first = first.trimmed();
            reading.separator = ch;
            reading.before = first;
            qsizetype next = i + 1;
            // A run of separators and blanks counts as one: in "a && b" the first "&" is at 2, the
            // loop moves on to 5, and `after` is "b". Separators further on stay inside `after`.
            while (next < line.size() && QStringView(u"&|<> ").contains(line.at(next)))
                ++next;
            reading.after = line.mid(next).trimmed();
            return;
        }
        first += ch;
    }
}

// Peels the line layer by layer: the program, the interpreter's options, a separator, then start
// with its options and title. A return with an empty `file` means that nothing has to be on the
// medium, not that reading failed.
CommandReading readCommand(const QString &commandLine)
{
    CommandReading reading;
    const Split program = splitFirst(commandLine);
    if (program.first.isEmpty())
        return reading;
    if (!isOneOf(program.first, {"cmd", "cmd.exe", "command", "command.com"})) {
        reading.file = isSystemProgram(program.first) ? QString() : program.first;
        return reading;
    }
    // The interpreter: after /c (or /k) comes the command it runs.
    QString rest = program.rest;
    // Options before /c are skipped one word at a time. A word without a slash ends the search,
    // and so does the end of the line, where splitFirst gives an empty word, so the loop cannot
    // run on.
    for (;;) {
        const Split option = splitFirst(rest);
        if (!option.first.startsWith(u'/'))
            return reading;
        rest = option.rest;
        if (isOneOf(option.first, {"/c", "/k"}))
            break;
    }
    // The quotes have to be removed before separators are sought: with the outer pair still there,
    // every "&" between them would look quoted. Only the command before the separator goes on to
    // be read.
    splitAtSeparator(interpreterText(rest), reading, rest);
    Split word = splitFirst(rest);
    if (!isOneOf(word.first, {"start"})) {
        reading.file = isSystemProgram(word.first) ? QString() : word.first;
        return reading;
    }
    rest = word.rest;
    bool titleAllowed = true;
    for (;;) {
        word = splitFirst(rest);
        // start's own options, such as /max, may stand before or after the title, so both are
        // skipped in one loop. A quoted word beginning with a slash is no option.
        if (word.first.startsWith(u'/') && !word.quoted) {
            rest = word.rest;
            continue;
        }
        // start "title" file: a quoted first word with more behind is the title.
        if (word.quoted && titleAllowed && !word.rest.isEmpty()) {
            // One title at most: in start "" "a b.exe" "x" the empty word is the title, and the
            // second quoted word is the target although more words follow it.
            titleAllowed = false;
            rest = word.rest;
            continue;
        }
        break;
    }
    // Recorded before the return for addresses below, because an address cut at a blank needs no
    // file and still has to reach checkInterpreter.
    if (!word.quoted && !word.rest.isEmpty()) {
        reading.startTarget = word.first;
        reading.startRest = word.rest;
    }
    if (word.first.isEmpty() || looksLikeAddress(word.first) || isSystemProgram(word.first))
        return reading;
    reading.file = word.first;
    return reading;
}

// The lines of a file as the profile reader splits them (CR LF, LF and a
// lone CR each end one), without their outer blanks.
QByteArrayView trimmedBlanks(QByteArrayView text)
{
    // Blanks and tabs go, nothing else. The result is a view into the same bytes and lasts no
    // longer than they do.
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    return text;
}

// Entry n of the list is line n + 1 of the file, so empty lines are kept and callers can use
// `value(line - 1)` with the INI reader's numbers. The bytes "a", CR LF, CR, "b" give "a", an
// empty line and "b". A line end at the very end of the file adds no further line.
QList<QByteArrayView> fileLines(QByteArrayView bytes)
{
    QList<QByteArrayView> lines;
    qsizetype next = 0;
    while (next < bytes.size()) {
        qsizetype end = next;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines.append(trimmedBlanks(bytes.sliced(next, end - next)));
        // The test against the size comes first, so no byte behind the last is read. A last line
        // without an end steps one past the size, which ends the loop.
        next =
            end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// The file as Windows' profile reader takes it: a file beginning with the
// UTF-16 little-endian mark is read as Unicode on any code page; any other
// byte for byte in the system's code page. `text` holds the bytes the INI
// reader walks (UTF-8 for a Unicode file), `unicode` whether its values are
// UTF-8.
struct ReadFile {
    // A UTF-16 mark has been taken off here, but the UTF-8 mark is still the first three bytes,
    // and firstLineIsAutorunHeader counts on that.
    QByteArray text;
    bool unicode = false;
    bool bigEndian = false;  // UTF-16 with the big-endian mark
    bool utf8Marked = false; // begins with the UTF-8 mark EF BB BF
};

// ---- The findings ----------------------------------------------------------------------------

class Checker
{
public:
    // `m_text` is only a view, so the ReadFile it comes from has to outlive the Checker. `m_root`
    // is the file's folder and may be relative.
    Checker(QString root, MediumPlace place, bool unicode, QByteArrayView text)
        : m_root(std::move(root)), m_place(std::move(place)), m_unicode(unicode), m_text(text)
    {
    }

    QList<Finding> findings;

    // Findings are appended here and nowhere else, so `m_prefix` reaches each of them. Whoever
    // sets the prefix has to clear it again, or later findings would name the wrong section.
    void add(Severity severity, const QString &key, const QString &windowsDoes,
             const QString &change)
    {
        findings.append({severity, m_prefix + key, windowsDoes, change});
    }

    void checkPlace(const QString &fileName)
    {
        // `m_place.root` is the root of the file system as far as it is known; when it is empty,
        // the text leaves out where the root would be.
        if (m_place.atRoot)
            return;
        const QString where = m_place.root.isEmpty()
                                  ? QStringLiteral("nie je koreňom súborového systému")
                                  : QStringLiteral("nie je koreňom súborového systému (ten je %1)")
                                        .arg(quoted(QDir::toNativeSeparators(m_place.root)));
        add(Severity::Error, fileName,
            QStringLiteral("Windows súbor nečíta: priečinok %1 %2, a autorun.inf číta len z "
                           "koreňa média.")
                .arg(quoted(QDir::toNativeSeparators(QDir(m_root).absolutePath())), where),
            QStringLiteral(
                "uložte súbor do koreňa média (na Windows koreň jednotky, napr. E:\\)."));
    }

    void checkName(const QString &fileName)
    {
        // A file found through its folder passes here whatever its letter case; a file named
        // directly can have any name.
        if (fileName.compare(QLatin1String("autorun.inf"), Qt::CaseInsensitive) == 0)
            return;
        add(Severity::Error, fileName,
            QStringLiteral("Windows súbor nečíta: z koreňa média číta len súbor s menom "
                           "autorun.inf (v akejkoľvek veľkosti písmen)."),
            QStringLiteral("premenujte súbor na autorun.inf."));
    }

    void checkEncoding(const ReadFile &read)
    {
        // The bytes were decoded all the same, so the remaining checks still go through the keys
        // of such a file.
        if (read.bigEndian)
            add(Severity::Warning, QStringLiteral("[autorun]"),
                QStringLiteral("súbor je v UTF-16 s poradím bajtov big-endian (značka FE FF); "
                               "Windows číta ako Unicode len UTF-16 little-endian (značka FF FE) "
                               "a Windows 10 tento súbor ako Unicode nečíta, takže kľúče z neho "
                               "nemusí prečítať."),
                QStringLiteral("uložte súbor v UTF-16 little-endian (Unicode) alebo v kódovej "
                               "stránke Windows-1250."));
    }

    // Which section Windows reads, and a missing one.
    void checkSections(const IniSection &section, const IniSection &amd64, bool utf8Marked)
    {
        if (amd64.line != 0)
            add(Severity::Note, QStringLiteral("[AutoRun.Amd64]"),
                section.line != 0
                    ? QStringLiteral("64-bitové Windows čítajú sekciu [AutoRun.Amd64] (riadok %1) "
                                     "a sekciu [autorun] (riadok %2) vynechajú; 32-bitové "
                                     "Windows čítajú len [autorun].")
                          .arg(amd64.line)
                          .arg(section.line)
                    : QStringLiteral("64-bitové Windows čítajú sekciu [AutoRun.Amd64] (riadok "
                                     "%1); 32-bitové Windows čítajú len [autorun].")
                          .arg(amd64.line),
                QStringLiteral("kľúče, ktoré majú platiť na oboch, dajte do oboch sekcií."));
        // From here on [autorun] is missing, and just one of three reasons is given, the most
        // specific first: hidden behind the UTF-8 mark, present only for 64-bit, or not there at
        // all.
        if (section.line != 0)
            return;
        if (utf8Marked && firstLineIsAutorunHeader()) {
            add(Severity::Error, QStringLiteral("[autorun]"),
                QStringLiteral("súbor začína značkou UTF-8 (bajty EF BB BF). Windows číta "
                               "súbor v kódovej stránke systému, značku berie ako tri znaky "
                               "prvého riadka, a riadok „[autorun]“ preto nie je hlavičkou "
                               "sekcie: %1")
                    .arg(amd64.line != 0
                             ? QStringLiteral("32-bitové Windows zo súboru nič neprečítajú.")
                             : QStringLiteral("Windows zo súboru nič neprečíta.")),
                QStringLiteral("uložte súbor bez značky UTF-8 (v kódovej stránke Windows-1250), "
                               "alebo dajte pred riadok [autorun] prázdny riadok."));
            return;
        }
        if (amd64.line != 0) {
            add(Severity::Warning, QStringLiteral("[autorun]"),
                QStringLiteral("32-bitové Windows zo súboru nič neprečítajú: chýba sekcia "
                               "[autorun]."),
                QStringLiteral("ak médium pôjde aj na 32-bitové Windows, dajte kľúče aj do "
                               "sekcie [autorun]."));
            return;
        }
        add(Severity::Error, QStringLiteral("[autorun]"),
            QStringLiteral("Windows zo súboru nič neprečíta: chýba sekcia [autorun]."),
            QStringLiteral("dajte pred kľúče riadok [autorun]."));
    }

    // The keys and values of a section; findings of [AutoRun.Amd64] have its
    // name before the key.
    void checkSection(const IniSection &section, const QString &name)
    {
        const bool own = name != QLatin1String("[autorun]");
        // Reported before `m_prefix` is set, because the section's name is itself the key here and
        // would otherwise appear twice.
        if (section.repeatedAt != 0)
            add(Severity::Warning, name,
                QStringLiteral("Windows číta len prvú sekciu %1 (riadok %2); druhú na "
                               "riadku %3 vynechá.")
                    .arg(name)
                    .arg(section.line)
                    .arg(section.repeatedAt),
                QStringLiteral("presuňte kľúče druhej sekcie do prvej."));
        m_prefix = own ? name + u' ' : QString();
        checkKeys(section);
        checkValues(section);
        m_prefix.clear();
    }

    // The sections that tell AutoPlay what the medium holds: [Content] with
    // MusicFiles, PictureFiles and VideoFiles set to yes or no; and
    // [ExclusiveContentPaths] and [IgnoreContentPaths], one folder of the
    // medium a line.
    void checkContentSections()
    {
        // The keys of [Content] go through the INI reader, as they have names and values. The two
        // sections of paths are read from raw lines further down, since a line there is a bare
        // path without "=".
        const IniSection content = IniReader::sectionIn(m_text, "content");
        for (const IniEntry &entry : content.entries) {
            const QString key = text(entry.name);
            const QString value = text(entry.value).trimmed();
            m_prefix = QStringLiteral("[Content] ");
            if (!isOneOf(key, {"MusicFiles", "PictureFiles", "VideoFiles"}))
                add(Severity::Warning, key,
                    QStringLiteral("Windows kľúč %1 nepozná a vynechá ho; pozná MusicFiles, "
                                   "PictureFiles a VideoFiles.")
                        .arg(quoted(key)),
                    QStringLiteral("opravte názov kľúča, alebo riadok zmažte."));
            else if (!isOneOf(value, {"y", "n", "yes", "no", "true", "false", "1", "0"}))
                add(Severity::Warning, key,
                    QStringLiteral("Windows hodnotu %1 nepozná a kľúč vynechá.").arg(quoted(value)),
                    QStringLiteral("napíšte Y alebo N (aj true/false, 1/0)."));
            m_prefix.clear();
        }
        QString current;
        int number = 0;
        for (const QByteArrayView line : fileLines(m_text)) {
            // Counted before any line is skipped, so that blank lines and remarks keep the
            // reported numbers in step with the file.
            ++number;
            if (line.isEmpty() || line.front() == ';')
                continue;
            if (line.front() == '[' && line.contains(']')) {
                // For "[Content]" the bracket is at 8, so the seven characters from 1 on are the
                // name. Whatever follows the bracket on that line is ignored.
                current = text(trimmedBlanks(line.sliced(1, line.indexOf(']') - 1)).toByteArray());
                continue;
            }
            if (!isOneOf(current, {"ExclusiveContentPaths", "IgnoreContentPaths"}))
                continue;
            QString path = text(line.toByteArray());
            if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
                path = path.mid(1, path.size() - 2);
            const QString key = u'[' + current + u']';
            // Asked first, so that a line such as "a=b" or one on another drive is reported as no
            // folder of the medium and is not searched for as well.
            if (isBeyondTheMedium(path) || path.contains(u'='))
                add(Severity::Warning, key,
                    QStringLiteral("riadok %1 (%2) nie je priečinok média; Windows ho vynechá.")
                        .arg(number)
                        .arg(quoted(path)),
                    QStringLiteral("napíšte cestu priečinka od koreňa média, napr. \\hudba."));
            else if (!findOnMedium(m_root, path, true))
                add(Severity::Warning, key,
                    QStringLiteral("na médiu nie je priečinok %1 (riadok %2); Windows ho "
                                   "vynechá.")
                        .arg(quoted(path))
                        .arg(number),
                    QStringLiteral("opravte cestu (od koreňa média), alebo riadok zmažte."));
        }
    }

    // Key lines above the first section, which belong to none.
    void checkKeysAboveSections()
    {
        int number = 0;
        for (const QByteArrayView line : fileLines(m_text)) {
            ++number;
            if (line.isEmpty() || line.front() == ';')
                continue;
            // The first header of any name ends the check; what stands below it belongs to that
            // section.
            if (line.front() == '[' && line.contains(']'))
                return;
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            add(Severity::Warning, text(trimmedBlanks(line.first(equals)).toByteArray()),
                QStringLiteral("kľúč na riadku %1 je pred prvou sekciou; Windows ho nečíta.")
                    .arg(number),
                QStringLiteral("presuňte ho pod riadok [autorun]."));
        }
    }

    void checkKeys(const IniSection &section)
    {
        for (qsizetype i = 0; i < section.entries.size(); ++i) {
            const IniEntry &entry = section.entries.at(i);
            const QString key = text(entry.name);
            for (qsizetype j = 0; j < i; ++j) {
                if (IniReader::sameKey(section.entries.at(j).name, entry.name)) {
                    add(Severity::Warning, key,
                        QStringLiteral("Windows vezme prvý výskyt kľúča (riadok %1) a tento na "
                                       "riadku %2 vynechá.")
                            .arg(section.entries.at(j).line)
                            .arg(entry.line),
                        QStringLiteral("nechajte jeden riadok s týmto kľúčom."));
                    break;
                }
            }
            if (!isKnownKey(key))
                add(Severity::Warning, key,
                    QStringLiteral("Windows kľúč %1 nepozná a vynechá ho.").arg(quoted(key)),
                    QStringLiteral("opravte názov kľúča, alebo riadok zmažte."));
        }
    }

    void checkValues(const IniSection &section)
    {
        // The same Checker goes through [AutoRun.Amd64] and then [autorun]; without this the keys
        // of the first would turn up again in the finding for the second.
        m_discOnly.clear();
        QList<QByteArray> seen;
        for (const IniEntry &entry : section.entries) {
            // Repeated keys are passed over, as checkKeys has reported them and judging a value
            // that Windows leaves out would only mislead.
            if (std::any_of(seen.begin(), seen.end(), [&entry](const QByteArray &name) {
                    return IniReader::sameKey(name, entry.name);
                }))
                continue; // Windows uses the first one only
            seen.append(entry.name);
            const QString key = text(entry.name);
            const QString value = text(entry.value);
            // The lower-case form serves to choose the check; findings show `key` as it was
            // written.
            const QString name = key.toLower();
            // The wizard writes these empty when their fields are: nothing to show.
            if (value.trimmed().isEmpty() && isOneOf(name, {"icon", "action", "label"}))
                continue;
            if (name == QLatin1String("open"))
                checkCommand(key, value, false, entry.line);
            else if (name == QLatin1String("shellexecute"))
                checkCommand(key, value, true, entry.line);
            else if (name.startsWith(QLatin1String("shell\\")) &&
                     name.endsWith(QLatin1String("\\command")))
                checkCommand(key, value, false, entry.line);
            else if (name == QLatin1String("icon"))
                checkIcon(key, value);
            else if (name == QLatin1String("label"))
                checkLabel(key, entry);
            else if (name == QLatin1String("action"))
                checkAction(key, value);
            else if (name == QLatin1String("useautoplay"))
                checkUseAutoPlay(key, value);
            // The label, the action and a menu entry's text are only shown.
            checkLetters(key, value,
                         isOneOf(name, {"label", "action"}) ||
                             (name.startsWith(QLatin1String("shell\\")) && name.count(u'\\') == 1));
            // Collected for checkRemovable. Unknown keys are left out because Windows reads them
            // from no medium, and an empty action has already been passed over above.
            if (isKnownKey(key) && name != QLatin1String("icon") && name != QLatin1String("label"))
                m_discOnly.append(key);
        }
        // checkVerbs looks at the whole section, since an entry and its command are separate keys.
        // checkRemovable has to come after the loop, which fills the list it reports.
        checkVerbs(section);
        checkRemovable();
    }

private:
    static bool isKnownKey(const QString &key)
    {
        if (isOneOf(key, {"open", "shellexecute", "icon", "label", "action", "shell", "useautoplay",
                          "customevent"}))
            return true;
        // shell\<verb> and shell\<verb>\command
        const QStringList parts = key.split(u'\\');
        // "shell\play" and "shell\play\command" are known; "shell\" has an empty verb and
        // "shell\play\icon" a wrong third part, so both are unknown.
        return parts.size() >= 2 && parts.size() <= 3 &&
               parts.front().compare(QLatin1String("shell"), Qt::CaseInsensitive) == 0 &&
               !parts.at(1).isEmpty() &&
               (parts.size() == 2 ||
                parts.at(2).compare(QLatin1String("command"), Qt::CaseInsensitive) == 0);
    }

    // Finds the file a command needs and reports at most one reason why it does not start, the
    // more specific before the plain missing file. `opensFile` is set for shellexecute, whose
    // value names a file to open rather than a command line.
    void checkCommand(const QString &key, const QString &value, bool opensFile, int line)
    {
        if (value.trimmed().isEmpty()) {
            add(Severity::Warning, key,
                QStringLiteral("hodnota je prázdna: Windows nemá čo spustiť."),
                QStringLiteral("doplňte program alebo súbor, alebo riadok zmažte."));
            return;
        }
        QString file;
        if (opensFile) {
            // The whole value may name a file with blanks in its name.
            const QString whole = value.trimmed();
            // Tried as a whole first, so "User Guide.html" is accepted without quotes. Only when
            // that fails is the first word taken as the file and the rest as its parameters.
            if (looksLikeAddress(whole) || isBeyondTheMedium(whole) || findOnMedium(m_root, whole))
                return;
            file = splitFirst(whole).first;
            if (looksLikeAddress(file))
                return;
        } else {
            const CommandReading reading = readCommand(value);
            // On false the finding already explains why the wrong thing is opened; going on would
            // add a second one for the cut name.
            if (!checkInterpreter(key, reading))
                return;
            file = reading.file;
        }
        if (file.isEmpty() || isBeyondTheMedium(file) || findOnMedium(m_root, file))
            return;
        if (checkBlankInName(key, value, file, line))
            return;
        add(Severity::Error, key,
            QStringLiteral("Windows nič nespustí: na médiu nie je %1.").arg(quoted(file)),
            QStringLiteral("skopírujte súbor na médium, alebo opravte cestu (od koreňa média)."));
    }

    // A program whose name holds a blank, not in quotes where Windows reads
    // the line: its first word is taken for the program. True when so.
    bool checkBlankInName(const QString &key, const QString &value, const QString &file, int line)
    {
        const QString trimmed = value.trimmed();
        // A quoted name was read whole, so its blank does no harm. A value that does not begin
        // with the file went through the interpreter, where the file stands further along the
        // line.
        if (splitFirst(trimmed).quoted || !trimmed.startsWith(file))
            return false;
        QString named;
        // Tries ever longer beginnings of the value, each ending at the next blank. For "My
        // Program.exe /s" the file is "My"; the blank at 2 gives "My" again, the blank at 14 gives
        // "My Program.exe", and the shortest one that exists is taken.
        for (qsizetype blank = trimmed.indexOf(u' ', file.size()); !named.size();
             blank = trimmed.indexOf(u' ', blank + 1)) {
            const QString candidate = blank < 0 ? trimmed : trimmed.left(blank);
            if (findOnMedium(m_root, candidate))
                named = candidate;
            // The whole value was the last to try. Without this break the search would start again
            // at 0, because `blank` is -1, and would not end for a name that is nowhere on the
            // medium.
            if (blank < 0)
                break;
        }
        if (named.isEmpty())
            return false;
        // The reader drops one pair of quotes around the whole value.
        const QByteArrayView written = trimmedBlanks(fileLines(m_text).value(line - 1));
        // Only the raw line can tell: the value has lost its outer quotes, so a quoted and an
        // unquoted My Program.exe look the same by now. The answer changes the wording, not
        // whether there is a finding.
        const bool stripped =
            written.endsWith('"') &&
            trimmedBlanks(written.sliced(written.indexOf('=') + 1)).startsWith('"');
        // For open with My Program.exe and /s the advice reads open=""My Program.exe" /s". Once
        // the reader has dropped the outer pair, the name is left in quotes and the parameter
        // behind it.
        add(Severity::Error, key,
            QStringLiteral("Windows spustí %1, nie %2: meno s medzerou %3.")
                .arg(quoted(file), quoted(named),
                     stripped ? QStringLiteral("bolo v úvodzovkách okolo celej hodnoty, a tie "
                                               "čítanie súboru odoberie")
                              : QStringLiteral("nie je v úvodzovkách")),
            QStringLiteral("premenujte súbor bez medzier, alebo napíšte meno v dvojitých "
                           "úvodzovkách: %1=\"\"%2\"%3\" (čítanie súboru odoberie jedny "
                           "vonkajšie).")
                .arg(key, named, trimmed.mid(named.size())));
        return true;
    }

    // The faults of a line run through the command interpreter; false when
    // one was found that also decides what start opens.
    bool checkInterpreter(const QString &key, const CommandReading &reading)
    {
        const QString change =
            QStringLiteral("dajte cieľ do úvodzoviek za prázdny názov okna: cmd.exe /c \"start "
                           "\"\" \"cieľ\"\" (tak ho píše sprievodca).");
        // Returning true lets checkCommand go on to look for the file of the command before the
        // separator, as that one still runs.
        if (!reading.separator.isNull()) {
            add(Severity::Error, key,
                QStringLiteral("príkazový riadok cmd berie znak %1 mimo úvodzoviek ako koniec "
                               "príkazu: Windows spustí %2 a zvyšok %3 ako ďalší príkaz alebo "
                               "presmerovanie.")
                    .arg(quoted(reading.separator), quoted(reading.before), quoted(reading.after)),
                change);
            return true;
        }
        if (reading.startRest.isEmpty())
            return true;
        // start "My Page.html" without quotes opens "My" with "Page.html"
        // as its parameter: a fault where the whole is an address or a file.
        const QString whole = reading.startTarget + u' ' + reading.startRest;
        // Two words behind start are often right, as in start tool.exe /s. They are a fault only
        // where the first is an address, or where joining them with a blank names a file that is
        // on the medium.
        if (!looksLikeAddress(reading.startTarget) && !findOnMedium(m_root, whole))
            return true;
        add(Severity::Error, key,
            QStringLiteral("príkaz start otvorí len %1 a %2 mu dá ako parametre, lebo cieľ s "
                           "medzerou nie je v úvodzovkách.")
                .arg(quoted(reading.startTarget), quoted(reading.startRest)),
            change);
        return false;
        return true;
    }

    void checkIcon(const QString &key, const QString &value)
    {
        QString path = value.trimmed();
        int index = 0;
        // The part behind the last comma is an index only if it is a number: "app.exe,2" gives
        // app.exe and 2, while "a,b.ico" stays whole with index 0.
        const qsizetype comma = path.lastIndexOf(u',');
        if (comma >= 0) {
            bool number = false;
            const int parsed = path.mid(comma + 1).trimmed().toInt(&number);
            if (number) {
                index = parsed;
                path = path.left(comma).trimmed();
            }
        }
        // Done after the index is cut off, so that quotes around the name alone, with the index
        // behind them, are removed too.
        if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
            path = path.mid(1, path.size() - 2);
        if (path.isEmpty()) {
            add(Severity::Warning, key,
                QStringLiteral("hodnota je prázdna: Windows ukáže ikonu, ktorú má pre médium."),
                QStringLiteral("zadajte súbor .ico, alebo riadok zmažte."));
            return;
        }
        if (isBeyondTheMedium(path))
            return;
        const std::optional<QString> found = findOnMedium(m_root, path);
        // The common beginning of the findings below: whatever is wrong with the icon, the medium
        // is shown with the one Windows has for it.
        const QString keep = QStringLiteral("Windows ukáže ikonu, ktorú má pre médium: ");
        if (!found) {
            add(Severity::Error, key,
                keep + QStringLiteral("na médiu nie je %1.").arg(quoted(path)),
                QStringLiteral(
                    "skopírujte ikonu na médium, alebo opravte cestu (od koreňa média)."));
            return;
        }
        // Opened here first so that a file without read permission is reported with the system's
        // reason; readIcon gives back only an empty result when it cannot open one.
        QFile iconFile(*found);
        if (!iconFile.open(QIODevice::ReadOnly)) {
            add(Severity::Error, key,
                keep + QStringLiteral("súbor %1 sa nedá prečítať (%2).")
                           .arg(quoted(path), iconFile.errorString()),
                QStringLiteral("dajte súboru právo na čítanie."));
            return;
        }
        // A bitmap is taken as well as an icon file.
        if (path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) &&
            iconFile.read(2) == QByteArrayLiteral("BM"))
            return;
        iconFile.close();
        const IconFinding icon = readIcon(*found, index);
        QString problem;
        QString change = QStringLiteral("dajte do kľúča súbor .ico, alebo program s ikonou.");
        // Each verdict except Icon has to set `problem`, as the finding is put together after the
        // switch. `change` keeps its general advice unless a case has something better to say.
        switch (icon.verdict) {
        case IconVerdict::Icon:
            return;
        case IconVerdict::NotAnIcon:
            problem = QStringLiteral("%1 nie je ikona (.ico), obrázok (.bmp) ani program či "
                                     "knižnica (.exe, .dll).")
                          .arg(quoted(path));
            break;
        case IconVerdict::NoIconGroup:
            problem = QStringLiteral("program %1 nemá v sebe žiadnu ikonu.").arg(quoted(path));
            break;
        case IconVerdict::NoSuchIcon:
            // An index is judged by the kind of file: an icon file has index 0 alone, a program
            // counts its icons from 0, and a negative index names an icon by its number.
            if (!icon.program) {
                problem = QStringLiteral("súbor ikony %1 má len jednu ikonu, s indexom 0, nie %2.")
                              .arg(quoted(path))
                              .arg(index);
                change = QStringLiteral("zmažte „,%1“ za názvom súboru.").arg(index);
            } else if (index >= 0) {
                problem = QStringLiteral("program %1 má ikon %2, s indexmi od 0, a index %3 "
                                         "medzi nimi nie je.")
                              .arg(quoted(path))
                              .arg(icon.groups)
                              .arg(index);
                // With three icon groups the highest index is 2.
                change = QStringLiteral("zadajte index od 0 do %1.").arg(icon.groups - 1);
            } else {
                // "app.exe,-5" asks for icon number 5. The sign is turned in 64 bits because the
                // smallest int has no positive counterpart in an int.
                problem = QStringLiteral("program %1 nemá ikonu s číslom %2.")
                              .arg(quoted(path))
                              .arg(-qint64(index));
                change = QStringLiteral("zadajte číslo ikony, ktorú program má, alebo jej index "
                                        "od 0.");
            }
            break;
        case IconVerdict::DamagedIcon:
            problem = QStringLiteral("ikona v %1 je neúplná alebo poškodená.").arg(quoted(path));
            change = QStringLiteral("uložte ikonu znova, alebo použite inú.");
            break;
        case IconVerdict::DamagedProgram:
            problem = QStringLiteral("program %1 je neúplný alebo poškodený; ikonu z neho Windows "
                                     "nevyberie.")
                          .arg(quoted(path));
            change = QStringLiteral("skopírujte program znova, alebo použite súbor .ico.");
            break;
        }
        add(Severity::Error, key, keep + problem, change);
    }

    static IconFinding readIcon(const QString &path, int index)
    {
        // A mapping ends with its file object, so findIcon has to be done with the bytes before
        // `file` goes out of scope.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > LargestIconFile)
            return {};
        // Mapped where the system can, read whole where it cannot.
        if (const uchar *mapped = file.map(0, file.size()))
            return findIcon(QByteArrayView(mapped, file.size()), index);
        return findIcon(file.readAll(), index);
    }

    // The label's length as written: the reader hands out 2047 bytes at most.
    void checkLabel(const QString &key, const IniEntry &entry)
    {
        // Measured on the raw line, since a value cut short by the reader would hide how long the
        // label is. The blanks and the one pair of quotes around it are therefore taken off by
        // hand.
        const QList<QByteArrayView> lines = fileLines(m_text);
        QByteArrayView written = lines.value(entry.line - 1);
        written = trimmedBlanks(written.sliced(written.indexOf('=') + 1));
        if (written.size() >= 2 && (written.front() == '"' || written.front() == '\'') &&
            written.back() == written.front())
            written = written.sliced(1, written.size() - 2);
        const qsizetype nul = written.indexOf('\0');
        // Counted after decoding and only up to a zero byte, so an accented letter that takes two
        // bytes in UTF-8 counts as one. A label of 32 characters passes and one of 33 is reported.
        const qsizetype length =
            text(written.first(nul < 0 ? written.size() : nul).toByteArray()).size();
        if (length > LongestLabel)
            add(Severity::Warning, key,
                QStringLiteral("názov má %1 znakov; Windows berie najviac %2, dlhší neukáže "
                               "celý.")
                    .arg(length)
                    .arg(LongestLabel),
                QStringLiteral("skráťte ho na %1 znakov.").arg(LongestLabel));
    }

    // action=@file,-id takes the text from a resource of a file on the medium.
    void checkAction(const QString &key, const QString &value)
    {
        const QString trimmed = value.trimmed();
        if (!trimmed.startsWith(u'@'))
            return;
        // From "@app.dll,-101" this keeps "app.dll": the "@" is dropped and the text ends at the
        // first comma.
        QString path = trimmed.mid(1).section(u',', 0, 0).trimmed();
        if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"'))
            path = path.mid(1, path.size() - 2);
        if (path.isEmpty() || isBeyondTheMedium(path) || findOnMedium(m_root, path))
            return;
        add(Severity::Error, key,
            QStringLiteral("Windows text akcie neukáže: berie ho zo súboru %1, ktorý na médiu "
                           "nie je.")
                .arg(quoted(path)),
            QStringLiteral("skopírujte súbor na médium, alebo napíšte text akcie priamo."));
    }

    void checkUseAutoPlay(const QString &key, const QString &value)
    {
        // Any other value, 0 included, brings no finding.
        if (value.trimmed() != QLatin1String("1"))
            return;
        add(Severity::Warning, key,
            QStringLiteral("s UseAutoPlay=1 Windows v dialógu automatického prehrávania "
                           "neponúkne program z open ani shellexecute, len obvyklé voľby pre "
                           "obsah média."),
            QStringLiteral("ak má dialóg ponúknuť váš program, riadok zmažte."));
    }

    // The context menu's verbs: shell\verb names an entry, shell\verb\command
    // its command line, shell=verb the one a double click runs.
    void checkVerbs(const IniSection &section)
    {
        QStringList named;    // shell\verb, as written
        QStringList commands; // the verbs of shell\verb\command, lower case
        // The pointers lead into the section's own entries, which do not change while this method
        // runs. They are kept in file order, so the first one is the `shell` line that counts.
        QList<const IniEntry *> defaults;
        for (const IniEntry &entry : section.entries) {
            const QStringList parts = text(entry.name).split(u'\\');
            if (parts.front().compare(QLatin1String("shell"), Qt::CaseInsensitive) != 0)
                continue;
            if (parts.size() == 1)
                defaults.append(&entry);
            else if (parts.size() == 2)
                named.append(parts.at(1));
            else if (parts.size() == 3)
                commands.append(parts.at(1).toLower());
        }
        QStringList blanked;
        // A verb usually occurs in both lists, once for its text and once for its command.
        // `blanked` holds it in lower case so that it is reported once, and keeps it out of the
        // check for a missing command below.
        for (const QString &verb : named + commands) {
            if (!verb.contains(u' ') || blanked.contains(verb.toLower()))
                continue;
            blanked.append(verb.toLower());
            add(Severity::Error, QStringLiteral("shell\\") + verb,
                QStringLiteral("názov príkazu %1 má medzeru; Windows príkaz s medzerou v názve "
                               "do ponuky nedá.")
                    .arg(quoted(verb)),
                QStringLiteral("napíšte názov príkazu bez medzier (text v ponuke môže mať "
                               "medzery)."));
        }
        for (const QString &verb : named)
            if (!commands.contains(verb.toLower()) && !blanked.contains(verb.toLower()))
                add(Severity::Error, QStringLiteral("shell\\") + verb,
                    QStringLiteral("Windows položku %1 do ponuky nedá: chýba kľúč %2.")
                        .arg(quoted(verb), quoted(QStringLiteral("shell\\%1\\command").arg(verb))),
                    QStringLiteral("doplňte riadok shell\\%1\\command=program, alebo riadok "
                                   "zmažte.")
                        .arg(verb));
        if (!defaults.isEmpty()) {
            // shell=play needs a key "shell\play\command" in the same section; an empty value
            // names no verb and is left alone.
            const QString verb = text(defaults.front()->value).trimmed();
            if (!verb.isEmpty() && !commands.contains(verb.toLower()))
                add(Severity::Error, text(defaults.front()->name),
                    QStringLiteral("predvolený príkaz %1 nie je definovaný (chýba kľúč %2); "
                                   "Windows ho nespustí.")
                        .arg(quoted(verb), quoted(QStringLiteral("shell\\%1\\command").arg(verb))),
                    QStringLiteral("doplňte riadok shell\\%1\\command=program, alebo opravte "
                                   "názov.")
                        .arg(verb));
        }
    }

    void checkLetters(const QString &key, const QString &value, bool shownOnly)
    {
        if (m_unicode)
            return; // a Unicode file's letters are the same on every code page
        QString letters;
        // Each letter is listed once, in the order of its first use, so a value with three "č"
        // shows just one.
        for (const QChar ch : value)
            if (ch.unicode() > 127 && !letters.contains(ch))
                letters += ch;
        if (letters.isEmpty())
            return;
        add(Severity::Warning, key,
            (shownOnly ? QStringLiteral("písmená mimo ASCII (%1) Windows ukáže správne, len keď "
                                        "má kódovú stránku 1250 (stredoeurópske Windows); inde "
                                        "ich ukáže ako iné znaky.")
                       : QStringLiteral("písmená mimo ASCII (%1) Windows prečíta správne, len "
                                        "keď má kódovú stránku 1250 (stredoeurópske Windows); "
                                        "inde z nich urobí iné znaky a súbor s nimi v mene "
                                        "nenájde."))
                .arg(quoted(letters)),
            QStringLiteral("ak médium pôjde aj na iné Windows, píšte bez diakritiky."));
    }

    // One finding for every key that Windows 7 and later read from discs only.
    void checkRemovable()
    {
        // With nothing but icon and label in the section, the kind of medium makes no difference.
        if (m_discOnly.isEmpty())
            return;
        const QString keys = m_discOnly.join(QLatin1String(", "));
        const QString rule =
            QStringLiteral("Windows 7 a novšie čítajú z USB diskov a kariet len "
                           "kľúče icon a label; %1 použijú len z CD alebo DVD.")
                .arg(m_discOnly.size() == 1 ? quoted(keys) : QStringLiteral("ostatné"));
        // An optical medium needs no finding. One known to be something else gets a warning, while
        // an unknown one gets only a note, because the keys may well work there.
        switch (m_place.kind) {
        case MediumKind::Optical:
            return;
        case MediumKind::NotOptical:
            add(Severity::Warning, keys,
                rule +
                    QStringLiteral(" Toto médium (%1) nie je CD ani DVD.").arg(m_place.fileSystem),
                QStringLiteral("napáľte súbory na CD alebo DVD, alebo rátajte len s ikonou a "
                               "názvom."));
            return;
        case MediumKind::Unknown:
            add(Severity::Note, keys,
                rule + (m_place.fileSystem.isEmpty()
                            ? QStringLiteral(" Či je toto médium CD alebo DVD, sa nedá zistiť.")
                            : QStringLiteral(" Či je toto médium (%1) CD alebo DVD, sa nedá "
                                             "zistiť.")
                                  .arg(m_place.fileSystem)),
                QStringLiteral("na USB disku rátajte len s ikonou a názvom."));
            return;
        }
    }

    // Whether the first line, less the UTF-8 mark, is the header [autorun].
    bool firstLineIsAutorunHeader() const
    {
        const QList<QByteArrayView> lines = fileLines(m_text.sliced(3));
        return !lines.isEmpty() && IniReader::sectionIn(lines.front(), "autorun").line == 1;
    }

    // A name or value of the file as text.
    QString text(const QByteArray &bytes) const
    {
        // Bytes that are not Unicode are decoded as code page 1250 whatever the system uses;
        // checkLetters warns where that choice matters.
        return m_unicode ? QString::fromUtf8(bytes) : decodeCp1250(bytes);
    }

    QString m_root;
    MediumPlace m_place;
    QString m_prefix; // before the key of each finding: the section, where not [autorun]
    bool m_unicode = false;
    QByteArrayView m_text;
    QStringList m_discOnly; // the keys read from discs only, as written
};

// Brings the file into the one form the INI reader walks, bytes, and notes what they are. A
// failure to read leaves here as a FileError, which check turns into a result.
ReadFile readAsWindows(const QString &file)
{
    // Open's reading and its error texts, without the editor's limits on
    // lines: check holds the bytes only.
    ReadFile read;
    QByteArray bytes = fileparts::readFileBytes(file);
    const bool little = bytes.startsWith("\xFF\xFE");
    read.bigEndian = bytes.startsWith("\xFE\xFF");
    if (little || read.bigEndian) {
        QString text;
        // The two bytes of the mark are taken off and an odd last byte is dropped: 9 bytes give 3
        // characters.
        text.resize((bytes.size() - 2) / 2);
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        for (qsizetype i = 0; i < text.size(); ++i) {
            // After the mark FF FE the bytes 41 00 give 0x0041, "A"; after FE FF the same letter
            // is stored as 00 41. Unsigned bytes matter here, as a negative char would spread its
            // sign over the other half.
            const unsigned char a = p[2 + 2 * i];
            const unsigned char b = p[3 + 2 * i];
            text[i] = QChar(little ? char16_t(a | b << 8) : char16_t(a << 8 | b));
        }
        read.text = text.toUtf8();
        read.unicode = true;
        return read;
    }
    // The mark is left in the text on purpose, because Windows takes it as part of the first line
    // and the section search has to stumble over it in the same way.
    read.utf8Marked = bytes.startsWith("\xEF\xBB\xBF");
    read.text = std::move(bytes);
    return read;
}

// `place` is called once, with the folder of the file, and only after the file has been read. An
// unreadable file gives a result with its error text and no findings.
CheckResult check(const QString &file, const std::function<MediumPlace(const QString &)> &place)
{
    CheckResult result;
    result.file = file;
    ReadFile read;
    try {
        read = readAsWindows(file);
    } catch (const FileError &error) {
        result.status = CheckResult::Unreadable;
        result.readError = error.message();
        return result;
    }
    // Relative where the working folder's own name is no text (it was entered
    // by its bytes).
    QString root = QFileInfo(file).absolutePath();
    if (root.contains(QChar::ReplacementCharacter))
        root = QFileInfo(file).path();
    Checker checker(root, place(root), read.unicode, read.text);
    checker.checkName(QFileInfo(file).fileName());
    checker.checkPlace(QFileInfo(file).fileName());
    checker.checkEncoding(read);
    // 64-bit Windows reads the section of its own architecture in the place
    // of [autorun] where there is one.
    const IniSection amd64 = IniReader::sectionIn(read.text, "autorun.amd64");
    const IniSection section = IniReader::sectionIn(read.text, "autorun");
    checker.checkSections(section, amd64, read.utf8Marked);
    // Without either section checkSections has already said that the file gives Windows nothing,
    // and a finding for each stray key would only repeat it.
    if (amd64.line != 0 || section.line != 0)
        checker.checkKeysAboveSections();
    if (amd64.line != 0)
        checker.checkSection(amd64, QStringLiteral("[AutoRun.Amd64]"));
    if (section.line != 0)
        checker.checkSection(section, QStringLiteral("[autorun]"));
    checker.checkContentSections();
    result.findings = checker.findings;
    // One error is enough for Faults; warnings and notes leave the status as it was.
    for (const Finding &finding : result.findings)
        if (finding.severity == Severity::Error)
            result.status = CheckResult::Faults;
    return result;
}

} // namespace

CheckResult checkMedium(const QString &path)
{
    return check(autorunFileOf(path), [](const QString &root) { return mediumPlace(root); });
}

CheckResult checkMedium(const QString &path, const MediumPlace &place)
{
    // For a caller that knows the medium already: the folder is ignored and the given place used.
    // Capturing it by reference is enough, since check has finished with the function when it
    // returns.
    return check(autorunFileOf(path), [&place](const QString &) { return place; });
}

QString findingLine(const Finding &finding)
{
    const char *severity = finding.severity == Severity::Error     ? "chyba"
                           : finding.severity == Severity::Warning ? "upozornenie"
                                                                   : "poznámka";
    // All four texts are put in by a single arg call, so a "%1" inside a key or a file name is not
    // taken for a place to fill.
    return QStringLiteral("%1: %2: %3 Zmena: %4")
        .arg(QString::fromUtf8(severity), finding.key, finding.windowsDoes, finding.change);
}

QString checkReport(const CheckResult &result)
{
    if (result.status == CheckResult::Unreadable) {
        QString text = result.readError;
        // Letters and digits have codes above the full stop, so a message ending in a word gets
        // one, while a message that already ends in "." stays as it is.
        if (!text.isEmpty() && text.back().unicode() > u'.')
            text += u'.';
        return text + u'\n';
    }
    QString report = QStringLiteral("Súbor: %1\n").arg(QDir::toNativeSeparators(result.file));
    int counts[3] = {};
    for (const Finding &finding : result.findings) {
        report += findingLine(finding) + u'\n';
        // The severity serves as the index, so its values have to stay 0 for errors, 1 for
        // warnings and 2 for notes, the order in which the last line prints them.
        ++counts[int(finding.severity)];
    }
    if (result.findings.isEmpty())
        report += QStringLiteral("Bez nálezov: Windows súbor prečíta tak, ako je napísaný.\n");
    else
        report += QStringLiteral("Chyby: %1, upozornenia: %2, poznámky: %3.\n")
                      .arg(counts[0])
                      .arg(counts[1])
                      .arg(counts[2]);
    return report;
}

} // namespace vendaro
