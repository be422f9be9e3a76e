// Measures whole processes: start-up until the main window's first paint,
// and peak memory holding the 16 MiB document, each against a bare Qt
// process with one QPlainTextEdit.
//   bench_processes <folder of the probes> [runs]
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

namespace
{

QString g_probeFolder;

QProcessEnvironment probeEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    return environment;
}

// Runs a probe to its end; returns its standard output, or exits the
// benchmark when the probe fails.
QByteArray runProbe(const QString &probe, const QStringList &arguments, qint64 *nanoseconds)
{
    QProcess process;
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

std::vector<double> parseKiB(const QByteArray &output)
{
    std::vector<double> values;
    for (const QByteArray &field : output.trimmed().split(' '))
        values.push_back(field.toDouble());
    values.resize(2);
    return values;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: bench_processes <folder of the probes> [runs]\n", stderr);
        return 2;
    }
    g_probeFolder = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;

    // ---- Start-up ----------------------------------------------------------------
    // One run of each first, untimed, so that both find the libraries and
    // fonts in the cache; then the two alternate.
    runProbe(QStringLiteral("probe_program"), {QStringLiteral("startup")}, nullptr);
    runProbe(QStringLiteral("probe_bare"), {QStringLiteral("startup")}, nullptr);
    std::vector<double> program, bare;
    for (int i = 0; i < runs; ++i) {
        qint64 ns = 0;
        runProbe(QStringLiteral("probe_program"), {QStringLiteral("startup")}, &ns);
        program.push_back(double(ns) / 1e6);
        runProbe(QStringLiteral("probe_bare"), {QStringLiteral("startup")}, &ns);
        bare.push_back(double(ns) / 1e6);
    }
    std::printf("start-up until the first paint, ms, %d runs each\n", runs);
    std::printf("  program: median %.1f  min %.1f  max %.1f\n", median(program),
                *std::min_element(program.begin(), program.end()),
                *std::max_element(program.begin(), program.end()));
    std::printf("  bare:    median %.1f  min %.1f  max %.1f\n", median(bare),
                *std::min_element(bare.begin(), bare.end()),
                *std::max_element(bare.begin(), bare.end()));
    bench::printRow("start-up: four windows, main window painted", median(program), median(bare),
                    "ms", 1, bench::Better::Lower, 1.25, true, "one QPlainTextEdit painted");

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
    return 0;
}
