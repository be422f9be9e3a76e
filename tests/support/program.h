// What the tests of the windows share. Each test starts from the program's
// start, so that no test depends on what another left behind:
//   void init() { testing::initProgram(); }
//   void cleanup() { testing::cleanupProgram(); }
#pragma once

#include "app/startup.h"
#include "help/about.h"
#include "help/help.h"
#include "kit/commands.h"
#include "kit/windowing.h"
#include "main/main.h"
#include "wizard/Unit2.h"

#include <QApplication>
#include <QTest>
#include <functional>

namespace testing
{

// The program as it starts: the document empty, its state as at start (no
// file name, a name needed), the four windows made anew (the main window
// in its start view, the wizard's answers empty), the main window shown and
// active.
void initProgram();

// As at the program's end: the windows leave the screen, and with it the
// keyboard focus, before they are deleted.
void cleanupProgram();

// Runs `step` once the event loop is running (inside a modal window's run).
void later(std::function<void()> step, int ms = 0);

bool waitActive(QWidget *window);

// The window "Form1" to "Form4" of the program now running. Data rows name
// the windows: they are made anew for each test, after the rows.
QWidget *programWindow(const QString &name);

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

// Collects what the error box would have shown.
struct ErrorBoxes {
    QStringList texts;
    ErrorBoxes();
    ~ErrorBoxes();
};

// The controls of a window that a screen reader could not name: every
// named widget a user can reach or read (what takes the focus, buttons,
// group boxes, labels, pages), but for the parts the toolkit builds inside
// a control.
QStringList controlsWithoutAccessibleName(QWidget *window);

} // namespace testing
