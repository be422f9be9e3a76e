// In-process benchmarks of the document on a 16 MiB autorun.inf, each beside
// a baseline measured in the same run: the conversions of the text, Open and
// Save; and how soon Open refuses what it cannot take. Google Benchmark runs the repetitions
// interleaved at random; the summary rows compare medians. run.sh runs the conversions in a process
// of their own: how fast a 32 MiB buffer can be had depends on what the allocator holds from the
// benchmarks before (fresh pages from the system, or a large free block left by an editor's
// document).
#include "results.h"
#include "sampledocument.h"

#include "app/startup.h"
#include "kit/commands.h"
#include "main/documentfile.h"
#include "main/documenttext.h"
#include "main/interruptedsaves.h"
#include "main/main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

constexpr double DocumentMB = double(bench::DocumentSize) / 1e6;

// Keeps the console output (without colours) and notes the median of every
// benchmark.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                run.iterations > 0)
                m_seconds[run.run_name.function_name] =
                    run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Median wall time of one iteration, in seconds; 0 when it did not run.
    double seconds(const std::string &name) const
    {
        const auto found = m_seconds.find(name);
        return found == m_seconds.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> m_seconds;
};

#ifdef Q_OS_UNIX
// What writeDocumentFile does to the disk, done directly: a new file beside
// the target, written, flushed to the disk, closed, renamed over the target,
// and the folder flushed.
bool plainWrite(const QByteArray &folder, const QByteArray &target, const QByteArray &bytes)
{
    const QByteArray temporary = folder + "/.plain.tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t done = ::write(fd, data, size_t(left));
        if (done <= 0)
            break;
        data += done;
        left -= done;
    }
    const bool written = left == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
#endif

QByteArray readWhole(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char *argv[])
{
    // Repetitions interleaved at random unless the command line says otherwise.
    std::vector<char *> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int benchArgc = int(args.size());
    benchmark::Initialize(&benchArgc, args.data());
    if (benchmark::ReportUnrecognizedArguments(benchArgc, args.data()))
        return 1;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QTemporaryDir folder(QDir::currentPath() + QStringLiteral("/bench-data-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot create a work folder in %s\n",
                     qPrintable(QDir::currentPath()));
        return 1;
    }
    const QByteArray sample = bench::sampleDocument();
    const QString documentPath = folder.filePath(QStringLiteral("autorun.inf"));
    if (!bench::writeFile(documentPath, sample)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(documentPath));
        return 1;
    }
    const QString editorText = vendaro::documentToEditor(sample);
    const QByteArray document = vendaro::editorToDocument(editorText);
    const QString latin1Text = QString::fromLatin1(sample);

    // The program's windows, as at start, with the main window on screen.
    vendaro::startProgram();
    QString chosenPath = documentPath; // what the open dialog "chooses"
    TForm1::setDialogRunner([&](QFileDialog *) { return chosenPath; });

    // The bare editor: one window holding one QPlainTextEdit.
    QWidget bareWindow;
    auto *bareEditor = new QPlainTextEdit(&bareWindow);
    (new QVBoxLayout(&bareWindow))->addWidget(bareEditor);
    bareWindow.resize(Form1->size());
    bareWindow.show();
    QCoreApplication::processEvents();

    // ---- Conversions ---------------------------------------------------------
    const auto throughput = [](benchmark::internal::Benchmark *b) {
        b->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(10);
        b->ReportAggregatesOnly(true);
    };
    throughput(benchmark::RegisterBenchmark("decode/ours", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(vendaro::documentToEditor(sample));
        state.SetBytesProcessed(state.iterations() * bench::DocumentSize);
    }));
    throughput(benchmark::RegisterBenchmark("decode/baseline", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(QString::fromLatin1(sample));
        state.SetBytesProcessed(state.iterations() * bench::DocumentSize);
    }));
    throughput(benchmark::RegisterBenchmark("encode/ours", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(vendaro::editorToDocument(editorText));
        state.SetBytesProcessed(state.iterations() * bench::DocumentSize);
    }));
    throughput(benchmark::RegisterBenchmark("encode/baseline", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize(latin1Text.toLatin1());
        state.SetBytesProcessed(state.iterations() * bench::DocumentSize);
    }));

    // ---- Open ------------------------------------------------------------------
    // Each iteration starts from an empty editor with no events pending; the
    // clearing is not timed.
    const auto settle = [](QPlainTextEdit *editor) {
        editor->setPlainText(QString());
        QCoreApplication::processEvents();
    };
    const auto once = [](benchmark::internal::Benchmark *b) {
        b->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);
        b->ReportAggregatesOnly(true);
    };
    once(benchmark::RegisterBenchmark("open/ours", [&](benchmark::State &state) {
        for (auto _ : state) {
            state.PauseTiming();
            settle(Form1->Memo1);
            state.ResumeTiming();
            Form1->Otvori1Click(); // read, normalise, decode, fill the editor
        }
        if (Form1->Memo1->document()->characterCount() < bench::DocumentSize / 2)
            state.SkipWithError("the editor did not take the document");
    }));
    once(benchmark::RegisterBenchmark("open/baseline", [&](benchmark::State &state) {
        for (auto _ : state) {
            state.PauseTiming();
            settle(bareEditor);
            state.ResumeTiming();
            QString text = QString::fromLatin1(readWhole(documentPath));
            bareEditor->setPlainText(text);
        }
        if (bareEditor->document()->characterCount() < bench::DocumentSize / 2)
            state.SkipWithError("the editor did not take the document");
    }));

    // ---- Refusals ----------------------------------------------------------------
    // What Open refuses at once, through the command as the user meets it
    // (the error box left out): a named pipe no program writes to, two
    // devices and a sparse file of 16 GiB, beside Open of a small file.
    const QString smallPath = folder.filePath(QStringLiteral("small.inf"));
    const QString pipePath = folder.filePath(QStringLiteral("pipe.inf"));
    const QString sparsePath = folder.filePath(QStringLiteral("sparse.inf"));
    bench::writeFile(smallPath, "[autorun]\r\nOpen=setup.exe\r\n");
#ifdef Q_OS_UNIX
    ::mkfifo(QFile::encodeName(pipePath).constData(), 0600);
#endif
    {
        QFile sparse(sparsePath);
        if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(qint64(16) << 30))
            std::fprintf(stderr, "no sparse file of 16 GiB here\n");
    }
    const std::pair<const char *, QString> refused[] = {
        {"refuse/pipe", pipePath},
        {"refuse/zero", QStringLiteral("/dev/zero")},
        {"refuse/tty", QStringLiteral("/dev/tty")},
        {"refuse/sparse", sparsePath},
        {"refuse/baseline", smallPath},
    };
    QStringList refusals;
    for (const auto &[name, target] : refused) {
        const QString path = target;
        benchmark::RegisterBenchmark(
            name,
            [&, path](benchmark::State &state) {
                chosenPath = path;
                vendaro::setErrorBoxHook([&](QWidget *, const QString &text) { refusals << text; });
                for (auto _ : state)
                    Form1->Otvori1->trigger();
                vendaro::setErrorBoxHook({});
                chosenPath = documentPath;
            })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(5)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }

    // ---- Save ------------------------------------------------------------------
    const QString oursTarget = folder.filePath(QStringLiteral("saved-ours.inf"));
    const QByteArray plainTarget =
        QFile::encodeName(folder.filePath(QStringLiteral("saved-plain.inf")));
    once(benchmark::RegisterBenchmark("save/ours", [&](benchmark::State &state) {
        for (auto _ : state)
            vendaro::writeDocumentFile(oursTarget, document);
    }));
#ifdef Q_OS_UNIX
    once(benchmark::RegisterBenchmark("save/baseline", [&](benchmark::State &state) {
        const QByteArray dir = QFile::encodeName(folder.path());
        for (auto _ : state) {
            if (!plainWrite(dir, plainTarget, document))
                state.SkipWithError("the plain write failed");
        }
    }));
#endif

#ifdef Q_OS_UNIX
    // A file with two names is written in place; the saves alternate two
    // texts one byte apart, as an edit and a save do. The baseline writes
    // over the file and syncs it, keeping nothing of the earlier text.
    const QString linkedTarget = folder.filePath(QStringLiteral("saved-linked.inf"));
    vendaro::writeDocumentFile(linkedTarget, document);
    if (::link(
            QFile::encodeName(linkedTarget).constData(),
            QFile::encodeName(folder.filePath(QStringLiteral("saved-linked-2.inf"))).constData()) !=
        0)
        std::perror("link");
    QByteArray edited = document;
    edited[edited.size() / 2] = edited[edited.size() / 2] == 'x' ? 'y' : 'x';
    once(benchmark::RegisterBenchmark("save/linked", [&](benchmark::State &state) {
        bool flip = false;
        for (auto _ : state) {
            vendaro::writeDocumentFile(linkedTarget, flip ? document : edited);
            flip = !flip;
        }
    }));
    once(benchmark::RegisterBenchmark("save/linked-baseline", [&](benchmark::State &state) {
        const QByteArray target = QFile::encodeName(linkedTarget);
        bool flip = false;
        for (auto _ : state) {
            const QByteArray &bytes = flip ? document : edited;
            flip = !flip;
            const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC);
            const bool written =
                fd >= 0 &&
                ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == ssize_t(bytes.size()) &&
                ::ftruncate(fd, bytes.size()) == 0 && ::fsync(fd) == 0;
            if (fd >= 0)
                ::close(fd);
            if (!written)
                state.SkipWithError("the plain write failed");
        }
    }));
#endif

#ifdef Q_OS_UNIX
    // What the program's start does for the saves in place that were
    // stopped, with none to settle: one look at the (empty) folder of their
    // backups. The baseline lists an empty folder.
    const QString backups = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                            QStringLiteral("/vendaro2/interrupted-saves");
    QDir().mkpath(backups);
    once(benchmark::RegisterBenchmark("start/settle", [&](benchmark::State &state) {
        for (auto _ : state)
            vendaro::settleInterruptedSaves();
    }));
    once(benchmark::RegisterBenchmark("start/settle-baseline", [&](benchmark::State &state) {
        const QByteArray name = QFile::encodeName(backups);
        for (auto _ : state) {
            DIR *dir = ::opendir(name.constData());
            while (dir != nullptr && ::readdir(dir) != nullptr) {
            }
            if (dir != nullptr)
                ::closedir(dir);
        }
    }));
#endif

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto ms = [&](const char *name) { return reporter.seconds(name) * 1e3; };
    const auto mbps = [&](const char *name) {
        const double s = reporter.seconds(name);
        return s > 0 ? DocumentMB / s : 0;
    };
    using bench::Better;
    if (ms("open/ours") > 0 && ms("open/baseline") > 0)
        bench::printRow("Open of 16 MiB (read, normalise, decode, fill the editor)",
                        ms("open/ours"), ms("open/baseline"), "ms", 1, Better::Lower, 1.2, true,
                        "read + fromLatin1 + setPlainText");
    if (mbps("decode/ours") > 0 && mbps("decode/baseline") > 0)
        bench::printRow("decode + normalise, documentToEditor", mbps("decode/ours"),
                        mbps("decode/baseline"), "MB/s", 0, Better::Higher, 1000, false,
                        "QString::fromLatin1");
    if (mbps("encode/ours") > 0 && mbps("encode/baseline") > 0)
        bench::printRow("encode, editorToDocument", mbps("encode/ours"), mbps("encode/baseline"),
                        "MB/s", 0, Better::Higher, 1000, false, "QString::toLatin1");
    if (ms("save/ours") > 0 && ms("save/baseline") > 0)
        bench::printRow("Save of 16 MiB, writeDocumentFile", ms("save/ours"), ms("save/baseline"),
                        "ms", 1, Better::Lower, 1.5, true, "write + fsync + rename");
    // The earlier text is read and kept, synced, in a backup until the new
    // one is synced: a read, a second write and a second sync of the file
    // more than the baseline, which keeps nothing.
    if (ms("save/linked") > 0 && ms("save/linked-baseline") > 0)
        bench::printRow("Save of 16 MiB with two names (in place)", ms("save/linked"),
                        ms("save/linked-baseline"), "ms", 1, Better::Lower, 8.0, true,
                        "pwrite + ftruncate + fsync");

    if (ms("start/settle") > 0 && ms("start/settle-baseline") > 0)
        bench::printInfo("Start: settling stopped saves in place, none there",
                         ms("start/settle") * 1e3, ms("start/settle-baseline") * 1e3, "us", 1,
                         "opendir + readdir of an empty folder");

    const std::pair<const char *, const char *> refusalRows[] = {
        {"refuse/pipe", "Open refuses a named pipe"},
        {"refuse/zero", "Open refuses the device /dev/zero"},
        {"refuse/tty", "Open refuses the terminal /dev/tty"},
        {"refuse/sparse", "Open refuses a sparse file of 16 GiB"},
    };
    if (ms("refuse/baseline") > 0) {
        for (const auto &[name, figure] : refusalRows)
            if (ms(name) > 0)
                bench::printRow(figure, ms(name), ms("refuse/baseline"), "ms", 3, Better::Lower,
                                1000, false, "Open of a 31-byte file");
    }
    refusals.removeDuplicates();
    for (const QString &text : std::as_const(refusals))
        std::printf("shown: %s\n", qPrintable(text));

    vendaro::endProgram();
    return 0;
}
