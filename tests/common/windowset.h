// Creates the program's four windows as the program does at start, for tests
// that work with them.
#pragma once

#include "app/appshell.h"
#include "app/windowset.h"
#include "help/about.h"
#include "help/help.h"
#include "main/main.h"
#include "wizard/Unit2.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <functional>

namespace testing
{

inline void createWindows()
{
    vendaro::prepareApplication();
    vendaro::createWindowSet();
    vendaro::showWindow(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

inline void destroyWindows()
{
    vendaro::destroyWindowSet();
}

// Runs `step` once the event loop is running (inside a modal window's run).
inline void later(std::function<void()> step, int ms = 0)
{
    QTimer::singleShot(ms, qApp, std::move(step));
}

// Closes a window shown by showModal when a step inside it ends, also when
// a failed check ended the step early, so the test goes on.
struct CloseAtEnd {
    QWidget *window;
    ~CloseAtEnd()
    {
        if (window->isVisible())
            window->close();
    }
};

// A file's bytes, or a marker when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return f.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Collects what the error box would have shown.
struct ErrorBoxes {
    QStringList texts;
    ErrorBoxes()
    {
        vendaro::setErrorBoxHook([this](QWidget *, const QString &text) { texts.append(text); });
    }
    ~ErrorBoxes() { vendaro::setErrorBoxHook({}); }
};

} // namespace testing
