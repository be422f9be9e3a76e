#include "cli/check.h"

#include "cli/iconfile.h"
#include "main/codepage.h"
#include "main/documentfile.h"
#include "main/documenttext.h"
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

QString quoted(const QString &text)
{
    return u'„' + text + u'“';
}

// The file the path names: itself, or the autorun.inf of a folder in any
// letter case (Windows does not tell "AUTORUN.INF" from "autorun.inf").
QString autorunFileOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return path;
    const QDir folder(path);
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names)
        if (name.compare(QLatin1String("autorun.inf"), Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return folder.filePath(QStringLiteral("autorun.inf"));
}

// ---- Files named by the keys ------------------------------------------------------------

// A path Windows cannot be asked about from here: another drive, a network
// share, or one built from the system's variables.
bool isBeyondTheMedium(const QString &path)
{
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
std::optional<QString> findOnMedium(const QString &root, const QString &relative)
{
    QString current = root;
    const QStringList parts =
        QString(relative).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString &part : parts) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (current != root)
                current = QFileInfo(current).path();
            continue;
        }
        const QDir folder(current);
        const QStringList entries = folder.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        QString match;
        for (const QString &entry : entries) {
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
    if (!QFileInfo(current).isFile())
        return std::nullopt;
    return current;
}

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
    QString before;
    QString after;
    // start's target when it was not quoted and has more words behind it,
    // which start passes on as parameters instead of opening one name.
    QString startTarget;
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
    const qsizetype last = text.lastIndexOf(u'"');
    if (last == 0)
        return text.mid(1);
    if (text.count(u'"') == 2 && last == text.size() - 1) {
        const QString inner = text.mid(1, last - 1);
        static const QRegularExpression program(
            QStringLiteral("^[^&<>()@^|]* [^&<>()@^|]*\\.(exe|bat|cmd)$"),
            QRegularExpression::CaseInsensitiveOption);
        if (program.match(inner).hasMatch())
            return text; // names a program (".com" more often ends an address): kept
    }
    return text.mid(1, last - 1) + text.mid(last + 1);
}

// The first command of an interpreter's line: up to a separator outside
// quotes ("^" escapes the character after it outside quotes).
void splitAtSeparator(const QString &line, CommandReading &reading, QString &first)
{
    bool inQuotes = false;
    first.clear();
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (ch == u'"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && ch == u'^') {
            if (++i < line.size())
                first += line.at(i); // the interpreter drops the caret
            continue;
        } else if (!inQuotes && (ch == u'&' || ch == u'|' || ch == u'<' || ch == u'>')) {
            first = first.trimmed();
            reading.separator = ch;
            reading.before = first;
            qsizetype next = i + 1;
            while (next < line.size() && QStringView(u"&|<> ").contains(line.at(next)))
                ++next;
            reading.after = line.mid(next).trimmed();
            return;
        }
        first += ch;
    }
}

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
    for (;;) {
        const Split option = splitFirst(rest);
        if (!option.first.startsWith(u'/'))
            return reading;
        rest = option.rest;
        if (isOneOf(option.first, {"/c", "/k"}))
            break;
    }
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
        if (word.first.startsWith(u'/') && !word.quoted) {
            rest = word.rest;
            continue;
        }
        // start "title" file: a quoted first word with more behind is the title.
        if (word.quoted && titleAllowed && !word.rest.isEmpty()) {
            titleAllowed = false;
            rest = word.rest;
            continue;
        }
        break;
    }
    if (!word.quoted && !word.rest.isEmpty()) {
        reading.startTarget = word.first;
        reading.startRest = word.rest;
    }
    if (word.first.isEmpty() || looksLikeAddress(word.first) || isSystemProgram(word.first))
        return reading;
    reading.file = word.first;
    return reading;
}

// ---- The findings ----------------------------------------------------------------------------

class Checker
{
public:
    Checker(QString root, MediumPlace place) : m_root(std::move(root)), m_place(std::move(place)) {}

    QList<Finding> findings;

    void add(Severity severity, const QString &key, const QString &windowsDoes,
             const QString &change)
    {
        findings.append({severity, key, windowsDoes, change});
    }

    void checkPlace(const QString &fileName)
    {
        if (m_place.atRoot)
            return;
        const QString where = m_place.root.isEmpty()
                                  ? QStringLiteral("nie je koreňom súborového systému")
                                  : QStringLiteral("nie je koreňom súborového systému (ten je %1)")
                                        .arg(quoted(QDir::toNativeSeparators(m_place.root)));
        add(Severity::Error, fileName,
            QStringLiteral("Windows súbor nečíta: priečinok %1 %2, a autorun.inf číta len z "
                           "koreňa média.")
                .arg(quoted(QDir::toNativeSeparators(m_root)), where),
            QStringLiteral(
                "uložte súbor do koreňa média (na Windows koreň jednotky, napr. E:\\)."));
    }

    void checkKeys(const IniSection &section)
    {
        if (section.line == 0) {
            add(Severity::Error, QStringLiteral("[autorun]"),
                QStringLiteral("Windows zo súboru nič neprečíta: chýba sekcia [autorun]."),
                QStringLiteral("dajte pred kľúče riadok [autorun]."));
            return;
        }
        if (section.repeatedAt != 0)
            add(Severity::Warning, QStringLiteral("[autorun]"),
                QStringLiteral("Windows číta len prvú sekciu [autorun] (riadok %1); druhú na "
                               "riadku %2 vynechá.")
                    .arg(section.line)
                    .arg(section.repeatedAt),
                QStringLiteral("presuňte kľúče druhej sekcie do prvej."));
        for (qsizetype i = 0; i < section.entries.size(); ++i) {
            const IniEntry &entry = section.entries.at(i);
            const QString key = decodeCp1250(entry.name);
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
        QList<QByteArray> seen;
        for (const IniEntry &entry : section.entries) {
            if (std::any_of(seen.begin(), seen.end(), [&entry](const QByteArray &name) {
                    return IniReader::sameKey(name, entry.name);
                }))
                continue; // Windows uses the first one only
            seen.append(entry.name);
            const QString key = decodeCp1250(entry.name);
            const QString value = decodeCp1250(entry.value);
            const QString name = key.toLower();
            // The wizard writes these empty when their fields are: nothing to show.
            if (value.trimmed().isEmpty() && isOneOf(name, {"icon", "action", "label"}))
                continue;
            if (name == QLatin1String("open"))
                checkCommand(key, value, false);
            else if (name == QLatin1String("shellexecute"))
                checkCommand(key, value, true);
            else if (name.startsWith(QLatin1String("shell\\")) &&
                     name.endsWith(QLatin1String("\\command")))
                checkCommand(key, value, false);
            else if (name == QLatin1String("icon"))
                checkIcon(key, value);
            else if (name == QLatin1String("label"))
                checkLabel(key, value);
            checkLetters(key, value);
            if (isKnownKey(key) && name != QLatin1String("icon") && name != QLatin1String("label"))
                m_discOnly.append(key);
        }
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
        return parts.size() >= 2 && parts.size() <= 3 &&
               parts.front().compare(QLatin1String("shell"), Qt::CaseInsensitive) == 0 &&
               !parts.at(1).isEmpty() &&
               (parts.size() == 2 ||
                parts.at(2).compare(QLatin1String("command"), Qt::CaseInsensitive) == 0);
    }

    void checkCommand(const QString &key, const QString &value, bool opensFile)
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
            if (looksLikeAddress(whole) || isBeyondTheMedium(whole) || findOnMedium(m_root, whole))
                return;
            file = splitFirst(whole).first;
            if (looksLikeAddress(file))
                return;
        } else {
            const CommandReading reading = readCommand(value);
            if (!checkInterpreter(key, reading))
                return;
            file = reading.file;
        }
        if (file.isEmpty() || isBeyondTheMedium(file) || findOnMedium(m_root, file))
            return;
        add(Severity::Error, key,
            QStringLiteral("Windows nič nespustí: na médiu nie je %1.").arg(quoted(file)),
            QStringLiteral("skopírujte súbor na médium, alebo opravte cestu (od koreňa média)."));
    }

    // The faults of a line run through the command interpreter; false when
    // one was found that also decides what start opens.
    bool checkInterpreter(const QString &key, const CommandReading &reading)
    {
        const QString change =
            QStringLiteral("dajte cieľ do úvodzoviek za prázdny názov okna: cmd.exe /c \"start "
                           "\"\" \"cieľ\"\" (tak ho píše sprievodca).");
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
        const qsizetype comma = path.lastIndexOf(u',');
        if (comma >= 0) {
            bool number = false;
            const int parsed = path.mid(comma + 1).trimmed().toInt(&number);
            if (number) {
                index = parsed;
                path = path.left(comma).trimmed();
            }
        }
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
        const QString keep = QStringLiteral("Windows ukáže ikonu, ktorú má pre médium: ");
        if (!found) {
            add(Severity::Error, key,
                keep + QStringLiteral("na médiu nie je %1.").arg(quoted(path)),
                QStringLiteral(
                    "skopírujte ikonu na médium, alebo opravte cestu (od koreňa média)."));
            return;
        }
        const IconFinding icon = readIcon(*found, index);
        QString problem;
        QString change = QStringLiteral("dajte do kľúča súbor .ico, alebo program s ikonou.");
        switch (icon.verdict) {
        case IconVerdict::Icon:
            return;
        case IconVerdict::NotAnIcon:
            problem = QStringLiteral("%1 nie je ikona (.ico) ani program či knižnica (.exe, .dll).")
                          .arg(quoted(path));
            break;
        case IconVerdict::NoIconGroup:
            problem = QStringLiteral("program %1 nemá v sebe žiadnu ikonu.").arg(quoted(path));
            break;
        case IconVerdict::NoSuchIcon:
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
                change = QStringLiteral("zadajte index od 0 do %1.").arg(icon.groups - 1);
            } else {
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
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > LargestIconFile)
            return {};
        // Mapped where the system can, read whole where it cannot.
        if (const uchar *mapped = file.map(0, file.size()))
            return findIcon(QByteArrayView(mapped, file.size()), index);
        return findIcon(file.readAll(), index);
    }

    void checkLabel(const QString &key, const QString &value)
    {
        if (value.size() > LongestLabel)
            add(Severity::Warning, key,
                QStringLiteral("názov má %1 znakov; Windows berie najviac %2, dlhší neukáže "
                               "celý.")
                    .arg(value.size())
                    .arg(LongestLabel),
                QStringLiteral("skráťte ho na %1 znakov.").arg(LongestLabel));
    }

    void checkLetters(const QString &key, const QString &value)
    {
        QString letters;
        for (const QChar ch : value)
            if (ch.unicode() > 127 && !letters.contains(ch))
                letters += ch;
        if (letters.isEmpty())
            return;
        add(Severity::Warning, key,
            QStringLiteral("písmená mimo ASCII (%1) Windows ukáže správne, len keď má kódovú "
                           "stránku 1250 (stredoeurópske Windows); inde ich ukáže inak a súbor "
                           "s nimi v mene nenájde.")
                .arg(quoted(letters)),
            QStringLiteral("ak médium pôjde aj na iné Windows, píšte bez diakritiky."));
    }

    // One finding for every key that Windows 7 and later read from discs only.
    void checkRemovable()
    {
        if (m_discOnly.isEmpty())
            return;
        const QString keys = m_discOnly.join(QLatin1String(", "));
        const QString rule =
            QStringLiteral("Windows 7 a novšie čítajú z USB diskov a kariet len "
                           "kľúče icon a label; %1 použijú len z CD alebo DVD.")
                .arg(m_discOnly.size() == 1 ? quoted(keys) : QStringLiteral("ostatné"));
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

    QString m_root;
    MediumPlace m_place;
    QStringList m_discOnly; // the keys read from discs only, as written
};

CheckResult check(const QString &file, const std::function<MediumPlace(const QString &)> &place)
{
    CheckResult result;
    result.file = file;
    QByteArray bytes;
    try {
        // As Open reads it and the Edit command writes it for the reader.
        bytes = editorToDocument(documentToEditor(readDocumentFile(file)));
    } catch (const FileError &error) {
        result.status = CheckResult::Unreadable;
        result.readError = error.message();
        return result;
    }
    const QString root = QFileInfo(file).absolutePath();
    Checker checker(root, place(root));
    checker.checkPlace(QFileInfo(file).fileName());
    const IniSection section = IniReader::sectionIn(bytes, "autorun");
    checker.checkKeys(section);
    checker.checkValues(section);
    result.findings = checker.findings;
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
    return check(autorunFileOf(path), [&place](const QString &) { return place; });
}

QString findingLine(const Finding &finding)
{
    const char *severity = finding.severity == Severity::Error     ? "chyba"
                           : finding.severity == Severity::Warning ? "upozornenie"
                                                                   : "poznámka";
    return QStringLiteral("%1: %2: %3 Zmena: %4")
        .arg(QString::fromUtf8(severity), finding.key, finding.windowsDoes, finding.change);
}

QString checkReport(const CheckResult &result)
{
    if (result.status == CheckResult::Unreadable) {
        QString text = result.readError;
        if (!text.isEmpty() && text.back().unicode() > u'.')
            text += u'.';
        return text + u'\n';
    }
    QString report = QStringLiteral("Súbor: %1\n").arg(QDir::toNativeSeparators(result.file));
    int counts[3] = {};
    for (const Finding &finding : result.findings) {
        report += findingLine(finding) + u'\n';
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
