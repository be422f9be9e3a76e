/*
 * Starts and ends the program around a test, and lets the test find, await and inspect its
 * windows. initProgram and cleanupProgram are a pair working on the global Form1 to Form4, which
 * programWindow looks up anew on each call. The waits run the event loop, so steps queued with
 * later can run during them.
 */
#include "support/program.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace testing
{

namespace
{
constexpr int WindowWait = 30000; // ms
}

void initProgram()
{
    // Reset before the start, so that startProgram does not meet the last test's document state.
    vendaro::documentState = {};
    vendaro::startProgram();
    // Offscreen a window is exposed at once; under a real X server (the
    // Xft.dpi suite) its window manager may take longer than Qt Test's
    // 5 s beside the other builds.
    QVERIFY(QTest::qWaitForWindowExposed(Form1, WindowWait));
    QVERIFY(waitActive(Form1));
}

void cleanupProgram()
{
    for (QWidget *window : {static_cast<QWidget *>(Form4), static_cast<QWidget *>(Form3),
                            static_cast<QWidget *>(Form2), static_cast<QWidget *>(Form1)})
        if (window)
            window->hide();
    // Handles the events that hiding has queued while the windows still exist.
    QCoreApplication::processEvents();
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    vendaro::endProgram();
}

void later(std::function<void()> step, int ms)
{
    // With qApp as context the step runs in its thread, and is dropped if the application goes
    // first.
    QTimer::singleShot(ms, qApp, std::move(step));
}

bool waitActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, WindowWait);
}

QWidget *programWindow(const QString &name)
{
    const QList<QWidget *> windows{Form1, Form2, Form3, Form4};
    for (int i = 0; i < windows.size(); ++i)
        if (name == QStringLiteral("Form%1").arg(i + 1) && windows[i])
            return windows[i];
    // qFail marks the test as failed but does not leave it, so the caller still gets null.
    QTest::qFail(qPrintable(QStringLiteral("no window %1").arg(name)), __FILE__, __LINE__);
    return nullptr;
}

ErrorBoxes::ErrorBoxes()
{
    // The hook keeps this object's address, so the destructor must take it out before texts is
    // gone.
    vendaro::setErrorBoxHook([this](QWidget *, const QString &text) { texts.append(text); });
}

ErrorBoxes::~ErrorBoxes()
{
    vendaro::setErrorBoxHook({});
}

QStringList controlsWithoutAccessibleName(QWidget *window)
{
    QStringList faults;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue; // the parts the toolkit builds inside a control
        const QWidget *parent = w->parentWidget();
        // A QTabWidget keeps its pages in a QStackedWidget of its own, so a page is known by its
        // parent and grandparent.
        const bool page = qobject_cast<const QStackedWidget *>(parent) &&
                          qobject_cast<const QTabWidget *>(parent->parentWidget());
        const bool reached = w->focusPolicy() != Qt::NoFocus ||
                             qobject_cast<QAbstractButton *>(w) || qobject_cast<QGroupBox *>(w) ||
                             qobject_cast<QLabel *>(w) || page;
        if (!reached)
            continue; // a frame that only holds controls
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(w);
        QAccessibleInterface *above = face ? face->parent() : nullptr;
        if (above && above->indexOfChild(face) < 0)
            continue; // a picture that only decorates, left out of the tree
        // A control without an interface counts as a fault, as does a name of spaces only.
        if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
            faults << name + QStringLiteral(" (") +
                          QString::fromLatin1(w->metaObject()->className()) + u')';
    }
    return faults;
}

} // namespace testing
