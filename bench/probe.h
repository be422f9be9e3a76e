// What the two probe processes share: noticing a widget's first paint on
// the screen, ending the process there, and the process's memory figures.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QObject>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace bench
{

// With VENDARO_BENCH_PHASES set, prints to the standard error output how
// long after its making each named step of the start was reached.
class Phases
{
public:
    Phases() : m_on(qEnvironmentVariableIsSet("VENDARO_BENCH_PHASES")) { m_clock.start(); }
    void operator()(const char *step) const
    {
        if (m_on)
            std::fprintf(stderr, "%8.1f ms  %s\n", double(m_clock.nsecsElapsed()) / 1e6, step);
    }

private:
    bool m_on;
    QElapsedTimer m_clock;
};

// Peak and current resident memory of this process in KiB ("VmHWM" and
// "VmRSS" of /proc/self/status), and its peak address space ("VmPeak", what
// a limit on the address space meets); 0 where the system has no such file.
struct Memory {
    long peakKiB = 0;
    long currentKiB = 0;
    long peakVirtualKiB = 0;
};

inline Memory processMemory()
{
    Memory memory;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return memory;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            memory.peakKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
        else if (line.startsWith("VmRSS:"))
            memory.currentKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
        else if (line.startsWith("VmPeak:"))
            memory.peakVirtualKiB = line.mid(7).trimmed().split(' ').value(0).toLong();
    }
    return memory;
}

// Ends the process at once, without tearing anything down.
[[noreturn]] inline void exitNow()
{
    std::fflush(stdout);
    std::_Exit(0);
}

// Runs `then` as soon as the window frame in which `widget` was first
// painted has been drawn and handed to the screen. The frame is drawn while
// the window handles an expose event or an update request, so the filter
// delivers those itself and looks afterwards whether `widget` took part;
// work the program queues for later does not delay it. Made once the window
// has been shown.
class AfterFirstFrame : public QObject
{
public:
    AfterFirstFrame(QWidget *widget, std::function<void()> then)
        : QObject(widget), m_widget(widget), m_then(std::move(then))
    {
        widget->installEventFilter(this);
        widget->window()->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            m_painted = true;
        } else if (watched == m_widget->window()->windowHandle() &&
                   (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)) {
            watched->removeEventFilter(this);
            watched->event(event);
            if (!m_painted) {
                watched->installEventFilter(this);
                return true;
            }
            m_widget->removeEventFilter(this);
            m_then();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_widget;
    std::function<void()> m_then;
    bool m_painted = false;
};

// How long a document is held after it was first shown before the memory is
// read: the editor finishes laying it out in the event loop meanwhile.
inline constexpr int SettleMilliseconds = 1500;

// Once the document in `editor` has been shown and held for a while, prints
// "peak-KiB current-KiB peak-virtual-KiB" and ends the process.
inline void printMemoryOnceSettled(QWidget *editorViewport)
{
    new AfterFirstFrame(editorViewport, [] {
        QTimer::singleShot(SettleMilliseconds, [] {
            const Memory memory = processMemory();
            std::printf("%ld %ld %ld\n", memory.peakKiB, memory.currentKiB, memory.peakVirtualKiB);
            exitNow();
        });
    });
    editorViewport->update();
}

// What the process holds once idle, in KiB, from /proc/self/smaps_rollup:
// resident ("Rss"), its share of the pages it holds with other processes
// counted in part ("Pss"), and the pages no other process holds (the two
// "Private_" lines); 0 where the system has no such file.
struct Held {
    long residentKiB = 0;
    long proportionalKiB = 0;
    long privateKiB = 0;
};

inline Held heldMemory()
{
    Held held;
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly))
        return held;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        const long kib = fields.value(1).toLong();
        if (fields.value(0) == "Rss:")
            held.residentKiB = kib;
        else if (fields.value(0) == "Pss:")
            held.proportionalKiB = kib;
        else if (fields.value(0).startsWith("Private_"))
            held.privateKiB += kib;
    }
    return held;
}

// How long a window stays idle after its first frame before its memory is
// read: what was queued for after the first paint has run by then.
inline constexpr int IdleMilliseconds = 2000;

// Once `window` has drawn its first frame and then stayed idle a while,
// prints "resident-KiB proportional-KiB private-KiB" and ends the process.
inline void printIdleMemory(QWidget *window)
{
    new AfterFirstFrame(window, [] {
        QTimer::singleShot(IdleMilliseconds, [] {
            const Held held = heldMemory();
            std::printf("%ld %ld %ld\n", held.residentKiB, held.proportionalKiB, held.privateKiB);
            exitNow();
        });
    });
}

// ---- One long line ---------------------------------------------------------------

// One line of `size` characters and no line break, the same on every run:
// "Label=" and words of printable ASCII between blanks, with now and then a
// letter above 0x7F, as in a long value pasted into the document.
inline QString longLine(qsizetype size = 100 * 1000)
{
    std::minstd_rand random(20261216);
    QString line = QStringLiteral("Label=");
    while (line.size() < size) {
        const unsigned kind = unsigned(random()) % 100;
        if (kind < 12)
            line += u' ';
        else if (kind < 16)
            line += QChar(u"áäčďéíľňóôšťúýž"[random() % 15]);
        else
            line += QChar(char16_t(0x21 + random() % (0x7F - 0x21)));
    }
    line.truncate(size);
    return line;
}

// Processor time this process has used, in nanoseconds.
inline qint64 processorNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Types `keys` letters at the end of the editor's text, each handled and
// drawn before the next, then leaves the process idle for `idleMs`. Prints
// "median-µs-per-key median-processor-µs-per-key idle-processor-percent"
// and ends the process. The editor must have the focus in an active window.
inline void measureTyping(QPlainTextEdit *editor, int keys, int idleMs)
{
    editor->moveCursor(QTextCursor::End);
    QCoreApplication::processEvents();
    struct PaintSeen : QObject {
        bool painted = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted = true;
            return false;
        }
    } seen;
    editor->viewport()->installEventFilter(&seen);
    std::vector<double> micros, cpuMicros;
    for (int i = 0; i < keys; ++i) {
        seen.painted = false;
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuBefore = processorNanoseconds();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(editor, &press);
        QCoreApplication::sendEvent(editor, &release);
        // Waits without spinning; the guard wakes the wait should no frame come.
        QTimer guard;
        guard.start(1000);
        while (!seen.painted && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        micros.push_back(double(timer.nsecsElapsed()) / 1e3);
        cpuMicros.push_back(double(processorNanoseconds() - cpuBefore) / 1e3);
    }
    editor->viewport()->removeEventFilter(&seen);
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };

    QEventLoop idle;
    QTimer::singleShot(500, &idle, &QEventLoop::quit); // what the last key left to do
    idle.exec();
    const qint64 cpu = processorNanoseconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(idleMs, &idle, &QEventLoop::quit);
    idle.exec();
    const double percent = 100.0 * double(processorNanoseconds() - cpu) /
                           double(std::max<qint64>(wall.nsecsElapsed(), 1));
    std::printf("%.0f %.0f %.2f\n", median(micros), median(cpuMicros), percent);
    exitNow();
}

} // namespace bench
