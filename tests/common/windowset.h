// Creates the program's four windows as the program does at start, for tests
// that work with them.
#pragma once

#include "app/appshell.h"
#include "help/about.h"
#include "help/help.h"
#include "main/main.h"
#include "wizard/Unit2.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

namespace testing
{

inline void createWindows()
{
    vendaro::installApplicationFonts();
    Form1 = new TForm1;
    vendaro::setMainWindow(Form1);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    vendaro::showWindow(Form1);
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

inline void destroyWindows()
{
    delete Form4;
    delete Form3;
    delete Form2;
    delete Form1;
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
}

// Runs `step` once the event loop is running (inside a modal window's run).
inline void later(std::function<void()> step, int ms = 0)
{
    QTimer::singleShot(ms, qApp, std::move(step));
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
