// What the tests of the help window and the about box share: a fresh set of
// windows per test, the web links caught before anything starts, and modal
// runs that always end.
#pragma once

#include "../common/windowset.h"
#include "help/openweb.h"

#include <QLabel>
#include <QTabBar>

namespace testing
{

// The command lines the web links would have started.
struct WebStarts {
    struct Start {
        QString commandLine;
        QString address;
    };
    QList<Start> starts;
    WebStarts()
    {
        vendaro::setWebStarter([this](const QString &commandLine, const QString &address) {
            starts.append({commandLine, address});
        });
    }
    ~WebStarts() { vendaro::setWebStarter({}); }
};

// Each test starts from the program's start: the four windows created anew,
// the main window shown and active.
inline void startProgram()
{
    createWindows();
    QVERIFY(QTest::qWaitFor([] { return QApplication::activeWindow() == Form1; }));
}

// As at the program's end, the windows leave the screen, and with it the
// keyboard focus, before they are deleted.
inline void endProgram()
{
    for (QWidget *window : {static_cast<QWidget *>(Form4), static_cast<QWidget *>(Form3),
                            static_cast<QWidget *>(Form2), static_cast<QWidget *>(Form1)})
        window->hide();
    QCoreApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    destroyWindows();
}

inline bool waitActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Where a window comes at its first display: its frame centred over the
// main window's frame, never left of or above the desktop's origin.
inline QPoint centredOverMainWindow(const QWidget *window)
{
    const QRect main = Form1->frameGeometry();
    const QSize frame = window->frameGeometry().size();
    return {std::max(0, main.x() + (main.width() - frame.width()) / 2),
            std::max(0, main.y() + (main.height() - frame.height()) / 2)};
}

inline QPoint tabCentre(QTabWidget *pages, int index)
{
    return pages->tabBar()->tabRect(index).center();
}

// The text labels of a window whose text doesn't show whole on one line:
// wrapped, or with ink outside the label (an accent cut off at the top, the
// end cut off at the right), or filling their background. The labels are
// looked at as they will be shown: the window is readied for display first.
inline QStringList labelsNotShowingTheirText(QWidget *window)
{
    window->ensurePolished();
    QStringList faults;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        const QFontMetrics metrics(label->font());
        const QRect area = label->contentsRect();
        const int baseline = area.top() + metrics.ascent();
        const QRect ink =
            metrics.tightBoundingRect(label->text()).translated(area.left(), baseline);
        if (label->wordWrap())
            faults << label->objectName() + QStringLiteral(" wraps");
        if (label->autoFillBackground())
            faults << label->objectName() + QStringLiteral(" fills its background");
        // The ink's box is rounded outwards by up to a pixel on each side (a
        // glyph may also start a pixel left of the text's origin, as it does
        // on Windows); the rest lies inside the label.
        if (!label->rect().contains(ink.adjusted(1, 1, -1, -1)) ||
            metrics.horizontalAdvance(label->text()) > area.width())
            faults << QStringLiteral("%1 cuts its text: ink %2,%3 %4x%5 in %6x%7")
                          .arg(label->objectName())
                          .arg(ink.x())
                          .arg(ink.y())
                          .arg(ink.width())
                          .arg(ink.height())
                          .arg(label->width())
                          .arg(label->height());
    }
    return faults;
}

// The controls of a window a screen reader could not name.
inline QStringList controlsWithoutAccessibleName(QWidget *window)
{
    QStringList faults;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue; // the parts the toolkit builds inside a control
        if (w->accessibleName().trimmed().isEmpty())
            faults << name;
    }
    return faults;
}

} // namespace testing
