// What the tests of the help window and the about box share: the web links
// caught before anything starts, where windows are placed, and labels that
// show their whole text.
#pragma once

#include "help/openweb.h"
#include "support/program.h"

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

} // namespace testing
