// What the two probe processes share: noticing a widget's first paint on
// the screen, ending the process there, and the process's memory figures.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>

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
// "VmRSS" of /proc/self/status); 0 where the system has no such file.
struct Memory {
    long peakKiB = 0;
    long currentKiB = 0;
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
// "peak-KiB current-KiB" and ends the process.
inline void printMemoryOnceSettled(QWidget *editorViewport)
{
    new AfterFirstFrame(editorViewport, [] {
        QTimer::singleShot(SettleMilliseconds, [] {
            const Memory memory = processMemory();
            std::printf("%ld %ld\n", memory.peakKiB, memory.currentKiB);
            exitNow();
        });
    });
    editorViewport->update();
}

} // namespace bench
