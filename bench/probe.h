// What the two probe processes share: ending the process right after a
// widget's first paint, and the process's memory figures.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace bench
{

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

// Once `widget` has been painted and the paint has reached the screen, runs
// `last` and ends the process at once, without tearing anything down.
class ExitAfterPaint : public QObject
{
public:
    ExitAfterPaint(QWidget *widget, std::function<void()> last)
        : QObject(widget), m_last(std::move(last))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The paint itself and the flush to the screen run first.
            QTimer::singleShot(0, watched, [this] {
                if (m_last)
                    m_last();
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_last;
    bool m_seen = false;
};

inline void printMemory()
{
    const Memory memory = processMemory();
    std::printf("%ld %ld\n", memory.peakKiB, memory.currentKiB);
}

} // namespace bench
