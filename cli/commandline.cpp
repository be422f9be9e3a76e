/*
 * Turns the program's arguments into either an answer printed without a window or the decision
 * that a window is needed. answeredWithoutWindows makes that decision, and runWithoutWindows then
 * does the work and yields the process's exit status, so both have to judge the same arguments
 * alike. A check or create in first place claims the rest of the line for its own parser; any
 * other line is judged by usageError and the help and version tests. Text and bytes leave through
 * the caller's JobStreams, and a job's status is settled only after its output has been tested for
 * failure. Two option tables drive both the parser's set-up and the filling of the wizard's
 * answers for create.
 */
#include "cli/commandline.h"

#include "cli/check.h"
#include "main/codepage.h"
#include "main/documentfile.h"
#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace vendaro
{

namespace
{

const char *const ProgramVersion = VENDARO_VERSION;

QString quoted(const QString &text)
{
    return u'„' + text + u'“';
}

// The error box's rule: a full stop where the text does not end in one.
QString sentence(const QString &text)
{
    if (!text.isEmpty() && text.back().unicode() > u'.')
        return text + u'.';
    return text;
}

// The match is exact and minds letter case: -H or --help=x is not a request for help, so
// usageError reports it as an unknown option.
bool isHelp(const QString &argument)
{
    return argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
           argument == QLatin1String("-?") || argument == QLatin1String("--help-all");
}

bool isVersion(const QString &argument)
{
    return argument == QLatin1String("-v") || argument == QLatin1String("--version");
}

// Compares whole words and ignores letter case, so CHECK matches check but checks does not.
bool isOneOfWords(const QString &word, std::initializer_list<const char *> words)
{
    for (const char *candidate : words)
        if (word.compare(QLatin1String(candidate), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The usage lines of the program's help, shown after a usage error.
QString usageText()
{
    // Takes everything before the first blank line of the help, which is its three usage lines, so
    // the two texts cannot drift apart. The section leaves out the separator, hence the line break
    // that starts the added text.
    return programHelpText().section(QStringLiteral("\n\n"), 0, 0) +
           QStringLiteral("\nPomoc: vendaro2 --help\n");
}

QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Zobrazí túto pomoc."));
}

// ---- create ---------------------------------------------------------------------------------

// A value of the command line as the wizard's field would hold it, or the
// reason it cannot be: a field holds one line of Windows-1250 letters.
std::optional<QByteArray> fieldBytes(const QString &value, const QString &field,
                                     const QString &option, QString &refusal)
{
    // The first unusable character ends the check, so a value with several faults is refused for
    // the earliest one. An empty value passes and gives empty bytes.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t ch = value.at(i).unicode();
        // Besides CR and LF, the Unicode line separator and paragraph separator count as line
        // ends. They are tested before the code page, so the user reads about the line end and not
        // about a letter that cannot be seen.
        if (ch == u'\r' || ch == u'\n' || ch == 0x2028 || ch == 0x2029) {
            refusal = QStringLiteral("pole %1 (%2) obsahuje koniec riadka; pole má jeden riadok")
                          .arg(quoted(field), option);
            return std::nullopt;
        }
        // A character beyond U+FFFF takes two UTF-16 units. The bound on i + 1 keeps a high
        // surrogate at the very end from reading past the value; such a lone half is left to the
        // code page test.
        const bool pair = cp1250::isHighSurrogate(ch) && i + 1 < value.size() &&
                          cp1250::isLowSurrogate(value.at(i + 1).unicode());
        // A pair is refused without asking the code page, since Windows-1250 has nothing beyond
        // U+FFFF. The message then quotes both units, so an emoji is shown whole instead of as
        // half a character.
        if (pair || !fitsCp1250(ch)) {
            refusal = QStringLiteral("pole %1 (%2) obsahuje znak %3, ktorý kódová stránka "
                                     "Windows-1250 nemá")
                          .arg(quoted(field), option, quoted(value.mid(i, pair ? 2 : 1)));
            return std::nullopt;
        }
    }
    return encodeCp1250(value);
}

// Gives nothing for an unknown word, which parseCreate turns into a refusal; an empty name is
// unknown as well.
std::optional<LaunchKind> launchKind(const QString &name)
{
    struct Kind {
        const char16_t *name;
        LaunchKind kind;
    };
    // Each Slovak word with an accent stands here twice, with and without it, for consoles where
    // accents are hard to type. The names must be in lower case, because the wanted word is
    // lowered before the comparison: STRÁNKA becomes stránka and gives ShowPage.
    static const Kind kinds[] = {
        {u"program", LaunchKind::RunProgram}, {u"stranka", LaunchKind::ShowPage},
        {u"stránka", LaunchKind::ShowPage},   {u"sprava", LaunchKind::ShowMessage},
        {u"správa", LaunchKind::ShowMessage}, {u"ziadna", LaunchKind::NoAction},
        {u"žiadna", LaunchKind::NoAction},
    };
    const QString wanted = name.toLower();
    for (const Kind &kind : kinds)
        if (wanted == QStringView(kind.name))
            return kind.kind;
    return std::nullopt;
}

// One row ties an option to the answer it fills through a pointer to member, so parseCreate needs
// no code of its own for each option. The option's name is plain ASCII, while texts with Slovak
// letters are kept as UTF-16.
struct TextOption {
    const char *name;
    const char16_t *valueName;
    const char16_t *field; // the wizard's name for it
    QByteArray WizardAnswers::*answer;
    // Marks an option of the custom menu entry; giving one of these turns the entry on, even with
    // an empty value.
    bool custom;
};

// The order of the rows is the order in which parseCreate checks the values, so it decides which
// refusal is reported when several values are bad. A new row is registered and read without
// further code, but createHelpText lists the options by hand and has to follow.
const TextOption textOptions[] = {
    {"ciel", u"TEXT", u"Program, stránka alebo správa", &WizardAnswers::launchTarget, false},
    {"ikonka", u"SÚBOR", u"Ikonka média", &WizardAnswers::iconFile, false},
    {"akcia", u"TEXT", u"Názov akcie", &WizardAnswers::actionText, false},
    {"nazov", u"TEXT", u"Názov média", &WizardAnswers::mediumLabel, false},
    {"polozka", u"NÁZOV", u"Názov vlastnej položky", &WizardAnswers::customName, true},
    {"polozka-ciel", u"TEXT", u"Program, stránka alebo správa vlastnej položky",
     &WizardAnswers::customTarget, true},
};

struct KindOption {
    const char *name;
    const char16_t *field;
    LaunchKind WizardAnswers::*answer;
    bool custom;
};

// These names are also written out in the target check at the end of parseCreate; rename them in
// both places.
const KindOption kindOptions[] = {
    {"spustit", u"Akcie", &WizardAnswers::launchKind, false},
    {"polozka-spustit", u"Akcia vlastnej položky", &WizardAnswers::customKind, true},
};

QCommandLineOption outputOption()
{
    return QCommandLineOption({QStringLiteral("o"), QStringLiteral("vystup")},
                              QStringLiteral("Zapíše súbor SÚBOR (inak štandardný výstup)."),
                              QStringLiteral("SÚBOR"));
}

// Gives 0 when the text was handed over, 1 for a refused value, UsageStatus for a wrongly formed
// command and 2 when the file cannot be written. Help is tested first, because a request that asks
// for help carries no answers worth writing.
int runCreate(const QStringList &options, const JobStreams &streams)
{
    const CreateRequest request = parseCreate(options);
    if (request.help) {
        streams.printOut(createHelpText());
        return 0;
    }
    if (!request.refusal.isEmpty()) {
        streams.printErr(QStringLiteral("vendaro2 create: %1.\n").arg(request.refusal));
        // The two kinds of refusal get different statuses, so a script can tell a value the
        // wizard's field would not hold from a command line that makes no sense.
        return request.usage ? UsageStatus : 1;
    }
    const QByteArray text = buildInfText(request.answers);
    // No option, an empty value and a single dash all mean standard output. A file really named -
    // can still be written as ./-.
    if (request.output.isEmpty() || request.output == QLatin1String("-")) {
        // The text is already Windows-1250 bytes, so it goes out through writeOut as it is and not
        // through printOut, which takes a QString. A failed write is not noticed here;
        // checkedOutput asks for it afterwards.
        streams.writeOut(text);
        return 0;
    }
    try {
        writeDocumentFile(request.output, text);
    } catch (const FileError &error) {
        streams.printErr(sentence(error.message()) + u'\n');
        return 2;
    }
    return 0;
}

// ---- check ----------------------------------------------------------------------------------

// A path given as bytes that are no text in the system's encoding reaches
// the program with U+FFFD in their place; the system's own bytes, from
// `raw`, still name the file: its folder is entered and the rest is read
// from there.
std::optional<CheckResult> checkNamedByBytes(const QString &path, const QList<QByteArray> &raw)
{
    // Nothing is returned for an ordinary path, and the caller then checks it by name. A file
    // whose name truly holds U+FFFD exists under that path and is ordinary too.
    if (!path.contains(QChar::ReplacementCharacter) || QFileInfo::exists(path))
        return std::nullopt;
    for (const QByteArray &bytes : raw) {
        // Finds the raw argument behind the path by decoding each one the same way. Different
        // bytes can decode to the same text, and then the first match is taken.
        if (QString::fromLocal8Bit(bytes) != path)
            continue;
        // Entering the path with an empty action only tests whether it is a folder that can be
        // entered.
        const bool folder = inFolderNamedByBytes(bytes, [] {});
        // For a file the bytes are cut after the last slash. With cd\xE1/autorun.inf the slash is
        // at index 3, so the folder is the first four bytes and the name is autorun.inf. Without a
        // slash the index is -1: the folder is the current one and the name is the whole argument,
        // as mid starts at 0.
        const qsizetype slash = bytes.lastIndexOf('/');
        const QByteArray where = folder      ? bytes
                                 : slash < 0 ? QByteArray(".")
                                             : bytes.left(slash + 1);
        const QString name = folder ? QStringLiteral(".") : QFile::decodeName(bytes.mid(slash + 1));
        std::optional<CheckResult> result;
        // The check runs inside the callback because the plain name means the right file only
        // while that folder is the current one. The result is used only when the call reports
        // success.
        if (!inFolderNamedByBytes(where, [&] { result = checkMedium(name); }))
            return std::nullopt;
        // Shown as the path was given, with the file's own name.
        result->file = folder ? QDir(path).filePath(QFileInfo(result->file).fileName()) : path;
        return result;
    }
    return std::nullopt;
}

// Bad options and a wrong number of paths return the value of Unreadable, so status 1 stays
// reserved for a file that was read and has faults.
int runCheck(const QStringList &options, const JobStreams &streams,
             const QList<QByteArray> &rawArguments)
{
    QCommandLineParser parser;
    // An option written after the path still counts, so check CESTA --help shows the help.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(helpOption());
    // The parser skips the first element as the program's name, so the job's name is put there;
    // without it the first real argument would be lost.
    if (!parser.parse(QStringList{QStringLiteral("check")} + options)) {
        streams.printErr(QStringLiteral("vendaro2 check: %1\n").arg(commandLineError(parser)));
        return CheckResult::Unreadable;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        streams.printOut(checkHelpText());
        return 0;
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 1) {
        streams.printErr(QStringLiteral("vendaro2 check: zadajte jednu cestu: súbor autorun.inf "
                                        "alebo koreňový priečinok média.\n"));
        return CheckResult::Unreadable;
    }
    const CheckResult result =
        checkNamedByBytes(paths.front(), rawArguments).value_or(checkMedium(paths.front()));
    // An unreadable file's report is an error text and goes to standard error, so standard output
    // carries reports only for files that were read.
    if (result.status == CheckResult::Unreadable)
        streams.printErr(checkReport(result));
    else
        streams.printOut(checkReport(result));
    return result.status;
}

} // namespace

// Checks in a fixed order and stops at the first refusal: the parser's own complaint, help, stray
// arguments, kinds, texts, and last the targets that lack a kind. An empty refusal means success.
// After a refusal the answers may be half filled, so a caller must look at help and refusal before
// using them.
CreateRequest parseCreate(const QStringList &options)
{
    CreateRequest request;
    QCommandLineParser parser;
    parser.addOption(helpOption());
    parser.addOption(outputOption());
    // The descriptions stay empty because the help shown to the user is written by hand in
    // createHelpText.
    for (const KindOption &kind : kindOptions)
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(kind.name), QString(), QStringLiteral("DRUH")));
    for (const TextOption &text : textOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(text.name), QString(),
                                            QString::fromUtf16(text.valueName)));
    if (!parser.parse(QStringList{QStringLiteral("create")} + options)) {
        request.refusal = commandLineError(parser);
        request.usage = true;
        return request;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        request.help = true;
        return request;
    }
    // This is mostly a value with a space left unquoted: in --nazov Môj disk the option takes Môj,
    // and disk is left over and named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        request.refusal = QStringLiteral("nečakaný argument %1 (hodnoty patria za voľby, "
                                         "napr. --nazov \"Môj disk\")")
                              .arg(quoted(parser.positionalArguments().front()));
        request.usage = true;
        return request;
    }
    WizardAnswers &answers = request.answers;
    for (const KindOption &kind : kindOptions) {
        const QString name = QString::fromLatin1(kind.name);
        if (!parser.isSet(name))
            continue;
        // When an option is repeated the parser gives its last value, so only that one is judged:
        // --spustit program --spustit ziadna means no action.
        const std::optional<LaunchKind> value = launchKind(parser.value(name));
        if (!value) {
            request.refusal =
                QStringLiteral("pole %1 (--%2): neznámy druh %3; druhy sú program, "
                               "stranka, sprava a ziadna")
                    .arg(quoted(QString::fromUtf16(kind.field)), name, quoted(parser.value(name)));
            return request;
        }
        answers.*kind.answer = *value;
        // The flag is only ever raised, so an option of the medium itself that comes later cannot
        // switch the custom entry off again.
        answers.customEntry = answers.customEntry || kind.custom;
    }
    for (const TextOption &text : textOptions) {
        const QString name = QString::fromLatin1(text.name);
        if (!parser.isSet(name))
            continue;
        // fieldBytes writes its reason straight into the request. The usage flag stays false, so
        // runCreate ends with status 1.
        const std::optional<QByteArray> bytes =
            fieldBytes(parser.value(name), QString::fromUtf16(text.field),
                       QStringLiteral("--") + name, request.refusal);
        // This asks whether there is a value at all, not whether it is empty: --polozka "" passes
        // and still creates the entry with an empty name.
        if (!bytes)
            return request;
        answers.*text.answer = *bytes;
        answers.customEntry = answers.customEntry || text.custom;
    }
    // A target that no line would hold is refused, naming what it needs.
    const auto kindGiven = [&parser](const char *name) {
        const QString option = QString::fromLatin1(name);
        // The kinds were validated in the loop above, so a given option holds a known kind here,
        // and only ziadna has to be told apart.
        return parser.isSet(option) && launchKind(parser.value(option)) != LaunchKind::NoAction;
    };
    // A target needs its own kind option: --ciel a.exe alone is refused, and so is --ciel a.exe
    // --spustit ziadna. A kind without a target is let through.
    for (const auto &[target, kind] :
         {std::pair{"ciel", "spustit"}, std::pair{"polozka-ciel", "polozka-spustit"}}) {
        if (parser.isSet(QString::fromLatin1(target)) && !kindGiven(kind)) {
            request.refusal = QStringLiteral("voľba --%1 nemá účinok bez voľby --%2 s druhom "
                                             "program, stranka alebo sprava")
                                  .arg(QLatin1String(target), QLatin1String(kind));
            request.usage = true;
            return request;
        }
    }
    // The value is empty when the option was not given, which runCreate reads as standard output.
    request.output = parser.value(QStringLiteral("vystup"));
    return request;
}

// Puts the parser's complaint into Slovak without a closing full stop. Call it only after parse
// has failed.
QString commandLineError(const QCommandLineParser &parser)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().front();
        // Qt lists unknown options without their dashes, so they are put back by length: x is
        // shown as -x and nazvo as --nazvo. Only the first one is named.
        return QStringLiteral("neznáma voľba %1")
            .arg(quoted((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name));
    }
    // Qt's only other complaint: "Missing value after '<option>'."
    const QRegularExpressionMatch option =
        QRegularExpression(QStringLiteral("'([^']+)'")).match(parser.errorText());
    if (option.hasMatch())
        return QStringLiteral("za voľbou %1 chýba hodnota").arg(quoted(option.captured(1)));
    // Still gives the user a message when no option's name can be picked out of Qt's text.
    return QStringLiteral("chybný príkazový riadok");
}

namespace
{

// Qt's own options for the windows (QGuiApplication and QApplication), which
// reach the program with the rest; those of the first list take a value.
bool isQtOption(const QString &argument, bool &takesValue)
{
    static const char *const withValue[] = {"platform",
                                            "platformpluginpath",
                                            "platformtheme",
                                            "plugin",
                                            "qwindowgeometry",
                                            "qwindowicon",
                                            "qwindowtitle",
                                            "session",
                                            "display",
                                            "name",
                                            "geometry",
                                            "title",
                                            "style",
                                            "stylesheet",
                                            "fn",
                                            "font",
                                            "bg",
                                            "background",
                                            "fg",
                                            "foreground",
                                            "btn",
                                            "button",
                                            "im",
                                            "inputstyle",
                                            "visual",
                                            "ncols"};
    static const char *const flags[] = {"reverse",     "nograb",      "dograb", "sync",
                                        "testability", "widgetcount", "cmap",   "qmljsdebugger"};
    // Qt takes its own options with one dash or two, so -style and --style both come down to
    // style.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(u'=');
    if (equals >= 0)
        name.truncate(equals);
    for (const char *option : withValue)
        if (name == QLatin1String(option)) {
            // A value joined by an equals sign is already in this argument: -style=Fusion takes
            // nothing more, while -style Fusion takes the next argument too.
            takesValue = equals < 0;
            return true;
        }
    takesValue = false;
    for (const char *option : flags)
        if (name == QLatin1String(option))
            return true;
    return false;
}

} // namespace

// Returns an empty text when nothing is wrong. It must not be asked about a check or create line,
// whose own options, such as --ciel, it would report as unknown; both callers deal with the jobs
// first.
QString usageError(const QStringList &arguments)
{
    // A first word that is a job's name in other letters, or a word asking
    // for the help or version without its dashes, is taken for a mistyped
    // command rather than a file's name (such a file is named as ./help).
    const QString first = arguments.value(1);
    // The exact names are let through, so Check is refused but check is not. With no arguments the
    // first word is empty and there is nothing to refuse.
    if (!first.isEmpty() && first != QLatin1String("check") && first != QLatin1String("create") &&
        isOneOfWords(first, {"check", "create", "help", "version", "pomoc", "verzia"}))
        return QStringLiteral("neznámy príkaz %1 (príkazy sú check a create, pomoc je --help)")
            .arg(quoted(first));
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Whatever follows two dashes is a file's name, even when it starts with a dash.
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(u'-') || argument == QLatin1String("-") || isHelp(argument) ||
            isVersion(argument))
            continue;
        bool takesValue = false;
        if (isQtOption(argument, takesValue)) {
            // Steps over the value so that it is not judged as an option itself. If the value is
            // missing, the index passes the end and the loop simply stops.
            i += takesValue ? 1 : 0;
            continue;
        }
        // Only the part before the equals sign is named: --foo=1 is reported as --foo.
        return QStringLiteral("neznáma voľba %1").arg(quoted(argument.section(u'=', 0, 0)));
    }
    return {};
}

// True when the line can be answered in text alone, usage errors included. A line with just a
// file's name, with Qt's own options or with nothing at all gives false and leads to the window.
bool answeredWithoutWindows(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return false;
    if (arguments.at(1) == QLatin1String("check") || arguments.at(1) == QLatin1String("create"))
        return true;
    if (!usageError(arguments).isEmpty())
        return true;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--"))
            break;
        if (isHelp(arguments.at(i)) || isVersion(arguments.at(i)))
            return true;
    }
    return false;
}

namespace
{

// The job's status, or 2 with a line on standard error when its output could
// not be written whole (a full disk, a closed pipe): a script must not take a
// cut report or file for a whole one.
int checkedOutput(const QString &job, int status, const JobStreams &streams)
{
    // The function may be left unset, and then the job's status stands. The job has already run by
    // now, because its status is an argument of this call, so a failure from its last write is
    // seen too.
    const QString failure = streams.outputFailure ? streams.outputFailure() : QString();
    if (failure.isEmpty())
        return status;
    streams.printErr(
        QStringLiteral("vendaro2 %1: štandardný výstup sa nedá zapísať: %2.\n").arg(job, failure));
    // Replaces whatever status the job gave, including 1 from a check with faults, since the
    // findings may not have arrived whole.
    return 2;
}

} // namespace

int runWithoutWindows(const QStringList &arguments, const JobStreams &streams,
                      const QList<QByteArray> &rawArguments)
{
    // Drops the program's name and the job's name; each job puts its own name back for its parser.
    const QStringList rest = arguments.mid(2);
    if (arguments.value(1) == QLatin1String("check"))
        return checkedOutput(QStringLiteral("check"), runCheck(rest, streams, rawArguments),
                             streams);
    if (arguments.value(1) == QLatin1String("create"))
        return checkedOutput(QStringLiteral("create"), runCreate(rest, streams), streams);
    // Help and version come first, as answeredWithoutWindows takes them.
    bool asked = false;
    // A request for help or the version outweighs a mistake beside it: vendaro2 --bogus --help
    // prints the help and ends with 0. The search stops at the two dashes, as in
    // answeredWithoutWindows, or the two would disagree about a file named --help.
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i)
        asked = asked || isHelp(arguments.at(i)) || isVersion(arguments.at(i));
    if (const QString error = usageError(arguments); !error.isEmpty() && !asked) {
        streams.printErr(QStringLiteral("vendaro2: %1.\n").arg(error) + usageText());
        return UsageStatus;
    }
    // The first request on the line wins, so -v -h prints the version only.
    for (qsizetype i = 1; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        if (isHelp(arguments.at(i))) {
            streams.printOut(programHelpText());
            return 0;
        }
        if (isVersion(arguments.at(i))) {
            streams.printOut(QStringLiteral("vendaro2 %1\n").arg(QLatin1String(ProgramVersion)));
            return 0;
        }
    }
    // Reached only for a line that answeredWithoutWindows declines; there is nothing to print.
    return 0;
}

// The names have to agree with isHelp and isVersion, which recognise the same options without a
// parser.
QList<QCommandLineOption> programOptions()
{
    return {helpOption(), QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                             QStringLiteral("Zobrazí verziu programu."))};
}

QString programHelpText()
{
    // A file named like a job is given with its folder, in the system's own
    // form; more help is where this build has it (no manual page on Windows).
#ifdef Q_OS_WIN
    const QString ownFolder = QStringLiteral(".\\check");
    const QString more = QStringLiteral("README.txt v priečinku programu a Pomoc (F1) v programe");
#else
    const QString ownFolder = QStringLiteral("./check");
    const QString more = QStringLiteral("man vendaro2");
#endif
    // The usage lines must stay first and be followed by a blank line, because usageText cuts the
    // text there for its error message. The placeholders take the platform's own path form and the
    // place of further help.
    const QString text = QStringLiteral(
        "Použitie: vendaro2 [súbor]\n"
        "          vendaro2 check CESTA\n"
        "          vendaro2 create [voľby]\n"
        "\n"
        "Vendaro 2 píše súbor autorun.inf, ktorý Windows číta z koreňa CD, DVD alebo\n"
        "USB disku. Bez príkazu otvorí okno programu; zadaný súbor otvorí ako príkaz\n"
        "Otvoriť. (Súbor s menom check alebo create zadajte ako %1.)\n"
        "\n"
        "Príkazy, ktoré bežia bez obrazovky:\n"
        "  check CESTA     Skontroluje autorun.inf (alebo koreňový priečinok média) tak,\n"
        "                  ako ho prečíta Windows, a vypíše, čo treba zmeniť.\n"
        "  create          Zapíše autorun.inf z odpovedí sprievodcu zadaných voľbami.\n"
        "\n"
        "Voľby:\n"
        "  -h, --help      Zobrazí túto pomoc; za príkazom pomoc k príkazu\n"
        "                  (vendaro2 create --help).\n"
        "  -v, --version   Zobrazí verziu programu.\n"
        "\n"
        "Viac: %2\n");
    return text.arg(ownFolder, more);
}

// The exit codes listed here are the values of CheckResult::Status as runCheck returns them; 2
// also covers its usage errors. Change the text together with the code.
QString checkHelpText()
{
    return QStringLiteral(
        "Použitie: vendaro2 check CESTA\n"
        "\n"
        "Prečíta autorun.inf tak, ako ho prečíta Windows (čítanie kľúčov príkazu\n"
        "Upraviť, kódová stránka Windows-1250, súbor so značkou UTF-16LE ako Unicode)\n"
        "a vypíše jeden riadok na každý nález: závažnosť (chyba, upozornenie,\n"
        "poznámka), kľúč, čo urobí Windows a čo zmeniť. CESTA je súbor alebo\n"
        "priečinok, ktorý je koreňom média (autorun.inf v ňom v akejkoľvek veľkosti\n"
        "písmen).\n"
        "\n"
        "Kontroluje: meno súboru a či je v koreni súborového systému (bod pripojenia,\n"
        "na Windows koreň jednotky); sekcie [AutoRun.Amd64] (64-bitové Windows ju\n"
        "čítajú namiesto [autorun]) a [autorun]; opakované a neznáme kľúče; či na\n"
        "médiu sú programy z open, shellexecute a shell\\...\\command, mená s medzerou\n"
        "a riadky cez cmd /c; príkazy ponuky; ikonu z icon (súbor .ico či .bmp, alebo\n"
        ".exe či .dll so skupinou ikon na danom indexe); action=@súbor; UseAutoPlay;\n"
        "sekcie [Content], [ExclusiveContentPaths] a [IgnoreContentPaths]; názov\n"
        "(label) dlhší ako 32 znakov; písmená mimo ASCII; kľúče, ktoré Windows 7 a\n"
        "novšie čítajú len z CD a DVD.\n"
        "\n"
        "Návratový kód: 0 nič na opravu, 1 nálezy, pre ktoré súbor nebude fungovať,\n"
        "2 súbor sa nedá prečítať (chyba ako pri príkaze Otvoriť) alebo chybná voľba.\n"
        "\n"
        "Voľby:\n"
        "  -h, --help      Zobrazí túto pomoc.\n");
}

// Written by hand, so a change to textOptions, kindOptions or the words in launchKind has to be
// repeated here. The exit codes describe what runCreate returns.
QString createHelpText()
{
    return QStringLiteral(
        "Použitie: vendaro2 create [voľby]\n"
        "\n"
        "Zapíše autorun.inf, aký zapíše sprievodca (Dokončiť a potom Uložiť):\n"
        "kódová stránka Windows-1250, riadky ukončené CR LF.\n"
        "\n"
        "Voľby (každá je odpoveď sprievodcu):\n"
        "  --spustit DRUH          Akcia po vložení média: program, stranka, sprava\n"
        "                          alebo ziadna (predvolená).\n"
        "  --ciel TEXT             Program, stránka alebo správa akcie (len s\n"
        "                          --spustit).\n"
        "  --ikonka SÚBOR          Ikonka média (napr. ikonka.ico).\n"
        "  --akcia TEXT            Názov akcie.\n"
        "  --nazov TEXT            Názov média.\n"
        "  --polozka NÁZOV         Vlastná položka v ponuke média; zapíše sa aj s\n"
        "                          prázdnym názvom, keď je zadaná niektorá z volieb\n"
        "                          --polozka*.\n"
        "  --polozka-spustit DRUH  Akcia vlastnej položky (druhy ako pri --spustit).\n"
        "  --polozka-ciel TEXT     Program, stránka alebo správa vlastnej položky\n"
        "                          (len s --polozka-spustit).\n"
        "  -o, --vystup SÚBOR      Zapíše súbor SÚBOR; bez voľby (alebo s \"-\") píše\n"
        "                          na štandardný výstup.\n"
        "  -h, --help              Zobrazí túto pomoc.\n"
        "\n"
        "Písmeno, ktoré kódová stránka Windows-1250 nemá, sa odmietne s menom poľa.\n"
        "\n"
        "Návratový kód: 0 zapísané, 1 odmietnutá hodnota, 2 nezapísané: chybná\n"
        "voľba, alebo súbor sa nedá zapísať (chyba ako pri príkaze Uložiť).\n");
}

} // namespace vendaro
