#include "cli/commandline.h"

#include "cli/check.h"
#include "main/codepage.h"
#include "main/documentfile.h"
#include "version.h"

#include <QCoreApplication>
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

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
           argument == QLatin1String("-?") || argument == QLatin1String("--help-all");
}

bool isVersion(const QString &argument)
{
    return argument == QLatin1String("-v") || argument == QLatin1String("--version");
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
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t ch = value.at(i).unicode();
        if (ch == u'\r' || ch == u'\n' || ch == 0x2028 || ch == 0x2029) {
            refusal = QStringLiteral("pole %1 (%2) obsahuje koniec riadka; pole má jeden riadok")
                          .arg(quoted(field), option);
            return std::nullopt;
        }
        const bool pair = cp1250::isHighSurrogate(ch) && i + 1 < value.size() &&
                          cp1250::isLowSurrogate(value.at(i + 1).unicode());
        if (pair || !fitsCp1250(ch)) {
            refusal = QStringLiteral("pole %1 (%2) obsahuje znak %3, ktorý kódová stránka "
                                     "Windows-1250 nemá")
                          .arg(quoted(field), option, quoted(value.mid(i, pair ? 2 : 1)));
            return std::nullopt;
        }
    }
    return encodeCp1250(value);
}

std::optional<LaunchKind> launchKind(const QString &name)
{
    struct Kind {
        const char16_t *name;
        LaunchKind kind;
    };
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

struct TextOption {
    const char *name;
    const char16_t *valueName;
    const char16_t *field; // the wizard's name for it
    QByteArray WizardAnswers::*answer;
    bool custom;
};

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

int runCreate(const QStringList &options, const JobStreams &streams)
{
    const CreateRequest request = parseCreate(options);
    if (request.help) {
        streams.printOut(createHelpText());
        return 0;
    }
    if (!request.refusal.isEmpty()) {
        streams.printErr(QStringLiteral("vendaro2 create: %1.\n").arg(request.refusal));
        return 1;
    }
    const QByteArray text = buildInfText(request.answers);
    if (request.output.isEmpty() || request.output == QLatin1String("-")) {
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

int runCheck(const QStringList &options, const JobStreams &streams)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(helpOption());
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
    const CheckResult result = checkMedium(paths.front());
    if (result.status == CheckResult::Unreadable)
        streams.printErr(checkReport(result));
    else
        streams.printOut(checkReport(result));
    return result.status;
}

} // namespace

CreateRequest parseCreate(const QStringList &options)
{
    CreateRequest request;
    QCommandLineParser parser;
    parser.addOption(helpOption());
    parser.addOption(outputOption());
    for (const KindOption &kind : kindOptions)
        parser.addOption(
            QCommandLineOption(QString::fromLatin1(kind.name), QString(), QStringLiteral("DRUH")));
    for (const TextOption &text : textOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(text.name), QString(),
                                            QString::fromUtf16(text.valueName)));
    if (!parser.parse(QStringList{QStringLiteral("create")} + options)) {
        request.refusal = commandLineError(parser);
        return request;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        request.help = true;
        return request;
    }
    if (!parser.positionalArguments().isEmpty()) {
        request.refusal = QStringLiteral("nečakaný argument %1 (hodnoty patria za voľby, "
                                         "napr. --nazov \"Môj disk\")")
                              .arg(quoted(parser.positionalArguments().front()));
        return request;
    }
    WizardAnswers &answers = request.answers;
    for (const KindOption &kind : kindOptions) {
        const QString name = QString::fromLatin1(kind.name);
        if (!parser.isSet(name))
            continue;
        const std::optional<LaunchKind> value = launchKind(parser.value(name));
        if (!value) {
            request.refusal =
                QStringLiteral("pole %1 (--%2): neznámy druh %3; druhy sú program, "
                               "stranka, sprava a ziadna")
                    .arg(quoted(QString::fromUtf16(kind.field)), name, quoted(parser.value(name)));
            return request;
        }
        answers.*kind.answer = *value;
        answers.customEntry = answers.customEntry || kind.custom;
    }
    for (const TextOption &text : textOptions) {
        const QString name = QString::fromLatin1(text.name);
        if (!parser.isSet(name))
            continue;
        const std::optional<QByteArray> bytes =
            fieldBytes(parser.value(name), QString::fromUtf16(text.field),
                       QStringLiteral("--") + name, request.refusal);
        if (!bytes)
            return request;
        answers.*text.answer = *bytes;
        answers.customEntry = answers.customEntry || text.custom;
    }
    request.output = parser.value(QStringLiteral("vystup"));
    return request;
}

QString commandLineError(const QCommandLineParser &parser)
{
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().front();
        return QStringLiteral("neznáma voľba %1")
            .arg(quoted((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name));
    }
    // Qt's only other complaint: "Missing value after '<option>'."
    const QRegularExpressionMatch option =
        QRegularExpression(QStringLiteral("'([^']+)'")).match(parser.errorText());
    if (option.hasMatch())
        return QStringLiteral("za voľbou %1 chýba hodnota").arg(quoted(option.captured(1)));
    return QStringLiteral("chybný príkazový riadok");
}

bool answeredWithoutWindows(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return false;
    if (arguments.at(1) == QLatin1String("check") || arguments.at(1) == QLatin1String("create"))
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
    const QString failure = streams.outputFailure ? streams.outputFailure() : QString();
    if (failure.isEmpty())
        return status;
    streams.printErr(
        QStringLiteral("vendaro2 %1: štandardný výstup sa nedá zapísať: %2.\n").arg(job, failure));
    return 2;
}

} // namespace

int runWithoutWindows(const QStringList &arguments, const JobStreams &streams)
{
    const QStringList rest = arguments.mid(2);
    if (arguments.value(1) == QLatin1String("check"))
        return checkedOutput(QStringLiteral("check"), runCheck(rest, streams), streams);
    if (arguments.value(1) == QLatin1String("create"))
        return checkedOutput(QStringLiteral("create"), runCreate(rest, streams), streams);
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
    return 0;
}

QList<QCommandLineOption> programOptions()
{
    return {helpOption(), QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                             QStringLiteral("Zobrazí verziu programu."))};
}

QString programHelpText()
{
    return QStringLiteral(
        "Použitie: vendaro2 [súbor]\n"
        "          vendaro2 check CESTA\n"
        "          vendaro2 create [voľby]\n"
        "\n"
        "Vendaro 2 píše súbor autorun.inf, ktorý Windows číta z koreňa CD, DVD alebo\n"
        "USB disku. Bez príkazu otvorí okno programu; zadaný súbor otvorí ako príkaz\n"
        "Otvoriť. (Súbor s menom check alebo create zadajte ako ./check.)\n"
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
        "Viac: man vendaro2\n");
}

QString checkHelpText()
{
    return QStringLiteral(
        "Použitie: vendaro2 check CESTA\n"
        "\n"
        "Prečíta autorun.inf tak ako príkaz Upraviť (rovnaké čítanie, kódová stránka\n"
        "Windows-1250) a vypíše jeden riadok na každý nález: závažnosť (chyba,\n"
        "upozornenie, poznámka), kľúč, čo urobí Windows a čo zmeniť. CESTA je súbor\n"
        "alebo priečinok, ktorý je koreňom média (autorun.inf v ňom v akejkoľvek\n"
        "veľkosti písmen).\n"
        "\n"
        "Kontroluje: či je súbor v koreni súborového systému (bod pripojenia, na\n"
        "Windows koreň jednotky); sekciu [autorun]; opakované a neznáme kľúče; či\n"
        "na médiu sú programy z open, shellexecute a shell\\...\\command; ikonu z\n"
        "icon (súbor .ico, alebo .exe či .dll so skupinou ikon na danom indexe);\n"
        "názov (label) dlhší ako 32 znakov; písmená mimo ASCII; kľúče, ktoré\n"
        "Windows 7 a novšie čítajú len z CD a DVD.\n"
        "\n"
        "Návratový kód: 0 nič na opravu, 1 nálezy, pre ktoré súbor nebude fungovať,\n"
        "2 súbor sa nedá prečítať (chyba ako pri príkaze Otvoriť).\n"
        "\n"
        "Voľby:\n"
        "  -h, --help      Zobrazí túto pomoc.\n");
}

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
        "  --ciel TEXT             Program, stránka alebo správa akcie.\n"
        "  --ikonka SÚBOR          Ikonka média (napr. ikonka.ico).\n"
        "  --akcia TEXT            Názov akcie.\n"
        "  --nazov TEXT            Názov média.\n"
        "  --polozka NÁZOV         Vlastná položka v ponuke média; zapíše sa aj s\n"
        "                          prázdnym názvom, keď je zadaná niektorá z volieb\n"
        "                          --polozka*.\n"
        "  --polozka-spustit DRUH  Akcia vlastnej položky (druhy ako pri --spustit).\n"
        "  --polozka-ciel TEXT     Program, stránka alebo správa vlastnej položky.\n"
        "  -o, --vystup SÚBOR      Zapíše súbor SÚBOR; bez voľby (alebo s \"-\") píše\n"
        "                          na štandardný výstup.\n"
        "  -h, --help              Zobrazí túto pomoc.\n"
        "\n"
        "Písmeno, ktoré kódová stránka Windows-1250 nemá, sa odmietne s menom poľa.\n"
        "\n"
        "Návratový kód: 0 zapísané, 1 odmietnutá hodnota alebo chybná voľba,\n"
        "2 súbor sa nedá zapísať (chyba ako pri príkaze Uložiť).\n");
}

} // namespace vendaro
