// Measures whole processes: start-up until the main window's first paint,
// peak memory holding the 16 MiB document, and the cost of a key in one long
// line, each against a bare Qt process with one QPlainTextEdit; and what
// holding a text costs the program's address space. All of it offscreen.
//   bench_processes <folder of the probes> [runs]
// With "on-screen", on the display and platform the environment names (an X
// server with a window manager): start-up against a bare QMainWindow with a
// menu bar and a QPlainTextEdit and against a bare QWidget, and the memory
// each holds once idle after its first paint:
//   bench_processes <folder of the probes> <runs> on-screen
#include "results.h"
#include "sampledocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sched.h>

namespace
{

QString g_probeFolder;
bool g_onScreen = false;

QProcessEnvironment probeEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!g_onScreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    return environment;
}

// The processors this benchmark may run on.
std::vector<int> allowedProcessors()
{
    std::vector<int> processors;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &set))
                processors.push_back(cpu);
    return processors;
}

// Runs a probe to its end; returns its standard output, or exits the
// benchmark when the probe fails. With a processor given, the probe runs on
// that one only.
QByteArray runProbe(const QString &probe, const QStringList &arguments, qint64 *nanoseconds,
                    int processor = -1)
{
    QProcess process;
    if (processor >= 0)
        process.setChildProcessModifier([processor] {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(processor, &set);
            sched_setaffinity(0, sizeof set, &set);
        });
    process.setProcessEnvironment(probeEnvironment());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(QDir(g_probeFolder).filePath(probe), arguments);
    const bool finished = process.waitForFinished(120000);
    if (nanoseconds)
        *nanoseconds = timer.nsecsElapsed();
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n%s\n", qPrintable(probe),
                     qPrintable(arguments.join(u' ')), qPrintable(process.errorString()),
                     process.readAllStandardError().constData());
        std::exit(1);
    }
    return process.readAllStandardOutput();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "median 12.3  min 11.0  max 15.2", with the given number format.
void printSpread(const char *name, const std::vector<double> &values, const char *format)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("  %s median ", name);
    std::printf(format, median(values));
    std::printf("  min ");
    std::printf(format, *low);
    std::printf("  max ");
    std::printf(format, *high);
    std::printf("\n");
}

std::vector<double> parseKiB(const QByteArray &output)
{
    std::vector<double> values;
    for (const QByteArray &field : output.trimmed().split(' '))
        values.push_back(field.toDouble());
    values.resize(2);
    return values;
}

// Start-up until the main window's first paint, the program against the
// bare probe started with `bareArguments`, in `runs` pairs.
void measureStartup(int runs, const QStringList &bareArguments, const char *figure,
                    const char *baseline, double goal = 1.25)
{
    // One run of each first, untimed, so that both find the libraries and
    // fonts in the cache; then the two alternate, a pair at a time. On a
    // virtual machine one processor can run a third slower than another for
    // minutes at a time, and the times then fall into two groups. Each pair
    // therefore runs on one processor, the pairs take the processors in turn,
    // and the ratio is the median of the pairs' own ratios: a median over the
    // two groups lands on whichever side of the gap its middle run falls.
    runProbe(QStringLiteral("probe_program"), {QStringLiteral("startup")}, nullptr);
    runProbe(QStringLiteral("probe_bare"), bareArguments, nullptr);
    const std::vector<int> processors = allowedProcessors();
    std::vector<double> program, bare, ratios;
    for (int i = 0; i < runs; ++i) {
        const int processor =
            processors.empty() ? -1 : processors[std::size_t(i) % processors.size()];
        qint64 ns = 0;
        runProbe(QStringLiteral("probe_program"), {QStringLiteral("startup")}, &ns, processor);
        program.push_back(double(ns) / 1e6);
        runProbe(QStringLiteral("probe_bare"), bareArguments, &ns, processor);
        bare.push_back(double(ns) / 1e6);
        ratios.push_back(program.back() / bare.back());
    }
    std::printf("start-up until the first paint, ms, %d pairs", runs);
    if (processors.empty())
        std::printf(" (the processors could not be read; the system placed each run)\n");
    else
        std::printf(", each on one of %zu processors in turn\n", processors.size());
    printSpread("program:", program, "%.1f");
    printSpread("bare:   ", bare, "%.1f");
    if (processors.size() > 1) {
        for (std::size_t p = 0; p < processors.size() && p < program.size(); ++p) {
            std::vector<double> ours, theirs;
            for (std::size_t i = p; i < program.size(); i += processors.size()) {
                ours.push_back(program[i]);
                theirs.push_back(bare[i]);
            }
            std::printf("  processor %d: program median %.1f, bare median %.1f\n", processors[p],
                        median(ours), median(theirs));
        }
    }
    std::printf("  ratio of the medians %.2fx\n", median(program) / median(bare));
    printSpread("pairs' ratios:", ratios, "%.2fx");
    bench::printRow(figure, median(program), median(bare), "ms", 1, bench::Better::Lower, goal,
                    true, baseline, median(ratios));
}

// What the program and the bare probe started with `bareArguments` hold
// once idle after their first paint, `runs` of each in turn; with a goal,
// the resident memory's ratio is judged by it.
void measureIdleMemory(int runs, const QStringList &bareArguments, const std::string &baseline,
                       double goal = 0)
{
    std::vector<double> program[3], bare[3];
    const auto measure = [](const QString &probe, const QStringList &arguments,
                            std::vector<double> *into) {
        const QList<QByteArray> kib = runProbe(probe, arguments, nullptr).trimmed().split(' ');
        for (int k = 0; k < 3; ++k)
            into[k].push_back(kib.value(k).toDouble() / 1024);
    };
    for (int i = 0; i < runs; ++i) {
        measure(QStringLiteral("probe_program"), {QStringLiteral("idle")}, program);
        measure(QStringLiteral("probe_bare"), bareArguments, bare);
    }
    std::printf("memory held idle 2 s after the first paint, MiB, %d runs each, against %s\n", runs,
                baseline.c_str());
    const char *names[] = {"resident (Rss)", "proportional (Pss)", "private"};
    for (int k = 0; k < 3; ++k) {
        std::printf("  %s:\n", names[k]);
        printSpread("  program:", program[k], "%.2f");
        printSpread("  bare:   ", bare[k], "%.2f");
    }
    if (goal > 0)
        bench::printRow("memory idle on screen, resident (Rss)", median(program[0]),
                        median(bare[0]), "MiB", 2, bench::Better::Lower, goal, true, baseline);
    else
        bench::printInfo("memory idle on screen, resident (Rss)", median(program[0]),
                         median(bare[0]), "MiB", 2, baseline);
    bench::printInfo("memory idle on screen, proportional (Pss)", median(program[1]),
                     median(bare[1]), "MiB", 2, baseline);
    bench::printInfo("memory idle on screen, private to the process", median(program[2]),
                     median(bare[2]), "MiB", 2, baseline);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: bench_processes <folder of the probes> [runs [on-screen]]\n", stderr);
        return 2;
    }
    g_probeFolder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    g_onScreen = argc > 3 && QByteArray(argv[3]) == "on-screen";

    if (g_onScreen) {
        measureStartup(runs, {QStringLiteral("mainwindow")},
                       "start-up on screen: four windows, main window painted",
                       "QMainWindow, menu, QPlainTextEdit painted; ratio: median of pairs");
        measureStartup(runs, {QStringLiteral("window")}, "start-up on screen against a bare window",
                       "bare QWidget painted; ratio: median of pairs", 1.05);
        measureIdleMemory(std::max(3, runs / 3), {QStringLiteral("idle")}, "bare QWidget", 1.05);
        measureIdleMemory(std::max(3, runs / 3),
                          {QStringLiteral("idle"), QStringLiteral("mainwindow")},
                          "QMainWindow, menu, QPlainTextEdit");
        return 0;
    }
    measureStartup(runs, {QStringLiteral("startup")}, "start-up: four windows, main window painted",
                   "one QPlainTextEdit painted; ratio: median of pairs");

    // ---- Peak memory -------------------------------------------------------------
    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench-data-XXXXXX"));
    const QString documentPath = folder.filePath(QStringLiteral("autorun.inf"));
    if (!folder.isValid() || !bench::writeFile(documentPath, bench::sampleDocument())) {
        std::fputs("cannot write the sample document\n", stderr);
        return 1;
    }
    std::vector<double> programPeak, programNow, barePeak, bareNow;
    for (int i = 0; i < 3; ++i) {
        auto kib = parseKiB(runProbe(QStringLiteral("probe_program"),
                                     {QStringLiteral("memory"), documentPath}, nullptr));
        programPeak.push_back(kib[0] / 1024);
        programNow.push_back(kib[1] / 1024);
        kib = parseKiB(runProbe(QStringLiteral("probe_bare"),
                                {QStringLiteral("memory"), documentPath}, nullptr));
        barePeak.push_back(kib[0] / 1024);
        bareNow.push_back(kib[1] / 1024);
    }
    bench::printRow("peak memory (VmHWM) holding 16 MiB", median(programPeak), median(barePeak),
                    "MiB", 1, bench::Better::Lower, 1.2, true, "bare editor");
    bench::printInfo("resident memory (VmRSS) after, holding 16 MiB", median(programNow),
                     median(bareNow), "MiB", 1, "bare editor");

    // ---- What holding a text costs ------------------------------------------------
    // The growth of the program's peak memory, resident and address space
    // (what a limit such as "prlimit --as" meets), from an empty document to
    // one of long lines, which gives the cost of a character, and to one of
    // line breaks alone, which gives the cost of a line. The program refuses,
    // before it reads them, texts whose cost would pass the memory it can
    // get; these are the figures its estimate rests on.
    {
        const QString empty = folder.filePath(QStringLiteral("empty.inf"));
        const QString longLines = folder.filePath(QStringLiteral("long-lines.inf"));
        const QString breaks = folder.filePath(QStringLiteral("line-breaks.inf"));
        constexpr qsizetype LongLinesSize = qsizetype(32) << 20;
        constexpr qsizetype Breaks = qsizetype(4) << 20;
        QByteArray line;
        for (int i = 0; i < 998; ++i)
            line += char('a' + (i * 7) % 26);
        line += "\r\n";
        const qsizetype lineCount = LongLinesSize / line.size();
        if (!bench::writeFile(empty, QByteArray()) ||
            !bench::writeFile(longLines, line.repeated(lineCount)) ||
            !bench::writeFile(breaks, QByteArray(Breaks, '\n'))) {
            std::fputs("cannot write the files for the memory figures\n", stderr);
            return 1;
        }
        // Peak resident memory and peak address space, in bytes.
        const auto peaks = [](const QString &file) {
            std::vector<double> resident, address;
            for (int i = 0; i < 3; ++i) {
                const QList<QByteArray> kib = runProbe(QStringLiteral("probe_program"),
                                                       {QStringLiteral("memory"), file}, nullptr)
                                                  .trimmed()
                                                  .split(' ');
                resident.push_back(kib.value(0).toDouble() * 1024);
                address.push_back(kib.value(2).toDouble() * 1024);
            }
            return std::pair(median(resident), median(address));
        };
        const auto [baseResident, baseAddress] = peaks(empty);
        const auto [longResident, longAddress] = peaks(longLines);
        const auto [breakResident, breakAddress] = peaks(breaks);
        // A character of the long lines, its line's share aside; a line break
        // is a character and a line.
        const double characters = double(lineCount * (line.size() - 1));
        const auto perCharacter = [&](double grown, double perLine) {
            return (grown - perLine * double(lineCount)) / characters;
        };
        const double lineResident = (breakResident - baseResident) / double(Breaks);
        const double lineAddress = (breakAddress - baseAddress) / double(Breaks);
        const double charResident = perCharacter(longResident - baseResident, lineResident);
        const double charAddress = perCharacter(longAddress - baseAddress, lineAddress);
        std::printf("memory held for a text: every character %.2f bytes resident, %.2f bytes of "
                    "address space; every line %.0f bytes resident, %.0f bytes of address space "
                    "(a line break counted as a character too)\n",
                    charResident, charAddress, lineResident, lineAddress);
        bench::printInfo("peak memory for each character held (resident)", charResident, 6, "bytes",
                         2, "the program's estimate");
        bench::printInfo("peak address space for each character held", charAddress, 6, "bytes", 2,
                         "the program's estimate");
        bench::printInfo("peak memory for each line held (resident)", lineResident, 240, "bytes", 0,
                         "the program's estimate");
        bench::printInfo("peak address space for each line held", lineAddress, 240, "bytes", 0,
                         "the program's estimate");
    }

    // ---- One long line --------------------------------------------------------------
    // One key typed at the end of a line of 100,000 characters, in the
    // program's editor and in a bare one of the same font, size and
    // wrapping, and the processor the process uses while it then waits.
    // Each pair of runs on one processor, as for the start-up.
    {
        constexpr int Keys = 25;
        constexpr int Pairs = 6;
        std::vector<double> ourKey, bareKey, ourCpu, bareCpu, ourIdle, bareIdle, keyRatios,
            cpuRatios;
        QStringList font;
        const std::vector<int> processors = allowedProcessors();
        for (int i = 0; i < Pairs; ++i) {
            const int processor =
                processors.empty() ? -1 : processors[std::size_t(i) % processors.size()];
            const QList<QByteArray> program =
                runProbe(QStringLiteral("probe_program"),
                         {QStringLiteral("longline"), QString::number(Keys)}, nullptr, processor)
                    .split('\n');
            font = QString::fromUtf8(program.value(0).mid(5)).split(u'|');
            const QList<QByteArray> ours = program.value(1).split(' ');
            const QList<QByteArray> bare =
                runProbe(QStringLiteral("probe_bare"),
                         QStringList{QStringLiteral("longline"), QString::number(Keys)} + font,
                         nullptr, processor)
                    .trimmed()
                    .split(' ');
            ourKey.push_back(ours.value(0).toDouble() / 1e3);
            ourCpu.push_back(ours.value(1).toDouble() / 1e3);
            ourIdle.push_back(ours.value(2).toDouble());
            bareKey.push_back(bare.value(0).toDouble() / 1e3);
            bareCpu.push_back(bare.value(1).toDouble() / 1e3);
            bareIdle.push_back(bare.value(2).toDouble());
            keyRatios.push_back(ourKey.back() / bareKey.back());
            cpuRatios.push_back(ourCpu.back() / bareCpu.back());
        }
        std::printf("one key in a line of 100,000 characters (%s, %d pairs of %d keys):\n",
                    qPrintable(font.join(u' ')), Pairs, Keys);
        printSpread("program, ms:     ", ourKey, "%.1f");
        printSpread("bare, ms:        ", bareKey, "%.1f");
        printSpread("program, processor ms:", ourCpu, "%.1f");
        printSpread("bare, processor ms:   ", bareCpu, "%.1f");
        printSpread("pairs' ratios:", keyRatios, "%.2fx");
        printSpread("pairs' ratios, processor:", cpuRatios, "%.2fx");
        printSpread("program idle, %:", ourIdle, "%.2f");
        printSpread("bare idle, %:   ", bareIdle, "%.2f");
        // The goal is set on the processor time, the work a key costs; the
        // wall time adds whatever else the machine runs meanwhile.
        bench::printRow("processor time of one key at the end of a 100,000-character line",
                        median(ourCpu), median(bareCpu), "ms", 1, bench::Better::Lower, 1.2, true,
                        "bare QPlainTextEdit, same font, size, wrapping; ratio: median of pairs",
                        median(cpuRatios));
        bench::printInfo("that key handled and drawn, wall time", median(ourKey), median(bareKey),
                         "ms", 1, "bare QPlainTextEdit");
        bench::printInfo("processor use while idle, holding that line", median(ourIdle),
                         median(bareIdle), "%", 2, "bare QPlainTextEdit");
    }
    return 0;
}
