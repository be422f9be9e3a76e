#include "app/windowing.h"

#include "app/commands.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace vendaro
{

namespace
{

QPointer<QWidget> g_mainWindow;
// The window that a modal window gave the activation back to when it
// closed; the window system makes it the active one a little later.
QPointer<QWidget> g_reactivated;

// The program's windows on the screen, minimised ones included, popups
// (menus, lists, tooltips) left out.
QList<QWidget *> openProgramWindows(const QWidget *except)
{
    QList<QWidget *> windows;
    const auto all = QApplication::topLevelWidgets();
    for (QWidget *w : all) {
        if (w == except || !w->isVisible() || !w->isWindow())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        windows.append(w);
    }
    return windows;
}

// The first control in the window's tab order that is visible, enabled and
// a tab stop, or none.
QWidget *firstTabStop(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() &&
            w->isVisibleTo(window))
            return w;
    }
    return nullptr;
}

// A window gives the focus back to the control that had it when it becomes
// active again; when no control can take it (none had it, or that one is
// hidden or disabled now), the first tab stop takes it. Done before the
// window becomes active, so that the window system's activation finds it.
void prepareFocus(QWidget *window)
{
    QWidget *focused = window->focusWidget();
    if (focused && focused != window && focused->isEnabled() && focused->isVisibleTo(window))
        return;
    if (QWidget *first = firstTabStop(window))
        first->setFocus(Qt::ActiveWindowFocusReason);
}

// The window's QWindow, made now if the window has never been shown. (A
// window with a parent, such as a file dialog, leaves its siblings without
// native windows: see startProgram().)
QWindow *windowHandleOf(QWidget *window)
{
    if (!window->windowHandle())
        window->winId();
    return window->windowHandle();
}

// ---- Placement -------------------------------------------------------------------

QPoint clampToZero(QPoint p)
{
    return {std::max(p.x(), 0), std::max(p.y(), 0)};
}

// The frame a window has, or is expected to get: its own once the window
// manager has framed it, else one as thick as the main window's.
QMargins frameMargins(const QWidget *window)
{
    const auto marginsOf = [](const QWidget *w) {
        return w && w->windowHandle() ? w->windowHandle()->frameMargins() : QMargins();
    };
    const QMargins own = marginsOf(window);
    return own.isNull() ? marginsOf(g_mainWindow) : own;
}

// Puts a window right once it is on the screen with the frame the window
// manager gave it, which may differ from the one it was placed with.
class FrameCheck : public QObject
{
public:
    explicit FrameCheck(QWidget *window) : QObject(window), m_window(window)
    {
        setObjectName(Name);
        window->windowHandle()->installEventFilter(this);
    }

    static FrameCheck *of(QWidget *window)
    {
        return static_cast<FrameCheck *>(
            window->findChild<QObject *>(Name, Qt::FindDirectChildrenOnly));
    }

    // `placed` is where the window was put with the frame it was expected
    // to get.
    void setWhere(std::function<QPoint(QSize)> where, QPoint placed)
    {
        m_where = std::move(where);
        m_placed = placed;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            // A window moved meanwhile stays where it was moved to.
            const QRect frame = static_cast<QWindow *>(watched)->frameGeometry();
            const QPoint place = m_where(frame.size());
            if (frame.topLeft() == m_placed && place != m_placed)
                m_window->move(place);
            deleteLater();
        }
        return false;
    }

private:
    static constexpr QLatin1StringView Name{"vendaroFrameCheck"};
    QWidget *m_window;
    std::function<QPoint(QSize)> m_where;
    QPoint m_placed;
};

const char *const PlacedProperty = "vendaroPlaced";

// Works out a window's place at its first display.
void placeAtFirstDisplay(QWidget *window)
{
    if (window->property(PlacedProperty).toBool())
        return;
    window->setProperty(PlacedProperty, true);
    QRect area;
    if (window == g_mainWindow || !g_mainWindow) {
        QScreen *screen = QGuiApplication::primaryScreen();
        area = screen ? screen->virtualGeometry() : QRect(QPoint(), window->size());
    } else {
        area = g_mainWindow->frameGeometry();
    }
    placeFrame(window, [area](QSize frame) {
        return clampToZero({area.x() + (area.width() - frame.width()) / 2,
                            area.y() + (area.height() - frame.height()) / 2});
    });
}

// ---- Minimising ------------------------------------------------------------------

// Minimising one window of the program minimises all its open windows;
// restoring one brings them all back, with the modal window, if one is
// open, in front and active. A window manager takes a window's dialogs along
// with it, but the help window belongs to no other window.
//
// Only the window system's word on a window's state counts: the program's
// own requests are answered by it later, and those answers agree with the
// state the program is in by then.
class Minimiser : public QObject
{
public:
    static void watch(QWidget *window)
    {
        static auto *minimiser = new Minimiser(qApp);
        if (!window->property(WatchedProperty).toBool()) {
            window->setProperty(WatchedProperty, true);
            window->installEventFilter(minimiser);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowStateChange || !event->spontaneous())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        const bool minimised = window->isMinimized();
        if (minimised == m_minimised || !window->isVisible())
            return false;
        m_minimised = minimised;
        for (QWidget *other : openProgramWindows(window)) {
            if (minimised && !other->isMinimized())
                other->showMinimized();
            else if (!minimised && other->isMinimized())
                other->showNormal();
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (!minimised && modal && QApplication::activeWindow() != modal) {
            modal->raise();
            modal->activateWindow();
        }
        return false;
    }

private:
    using QObject::QObject;
    static constexpr const char *WatchedProperty = "vendaroMinimisedWithProgram";
    bool m_minimised = false; // the program as a whole
};

// ---- The modal session -------------------------------------------------------------

// One modal display of a window. Qt's own modality keeps every other window
// from taking input while it is open, leaves their look as it was, passes
// the activation of a clicked window on to the modal one, and makes the
// window manager keep the modal window in front of its owner. The session
// adds what the program's windows need beyond that: a window first shown
// while it is open (the help window opened from the wizard) is admitted, so
// that it can be used; the window that was active before comes back when it
// ends; and the pointer is the normal one meanwhile.
class ModalSession
{
public:
    ModalSession(QWidget *window, QWidget *owner)
        : m_outer(s_current), m_window(window), m_pointerWasBusy(isBusyPointer())
    {
        setNormalPointer();
        m_pointerMark = pointerChanges();
        m_previous = activeProgramWindow();
        for (QWidget *open : openProgramWindows(window))
            m_openBefore.append(open);

        // Dialogs place themselves and look after their own focus.
        if (!qobject_cast<QDialog *>(window)) {
            placeAtFirstDisplay(window);
            prepareFocus(window);
        }
        window->setWindowModality(Qt::ApplicationModal);
        if (owner)
            windowHandleOf(window)->setTransientParent(windowHandleOf(owner->window()));
        Minimiser::watch(window);
        s_current = this;
    }

    ~ModalSession()
    {
        s_current = m_outer;
        // Windows admitted now are admitted by the session around this one
        // too, or by none.
        QWindow *handOn =
            m_outer && m_outer->m_window ? m_outer->m_window->windowHandle() : nullptr;
        for (const QPointer<QWidget> &admitted : std::as_const(m_admitted))
            if (admitted && admitted->windowHandle())
                admitted->windowHandle()->setTransientParent(handOn);
        if (m_previous && m_previous->isVisible() && !isBlocked(m_previous)) {
            prepareFocus(m_previous);
            m_previous->raise();
            m_previous->activateWindow();
            g_reactivated = m_previous;
        }
        if (pointerChanges() == m_pointerMark && m_pointerWasBusy)
            setBusyPointer();
    }

    static ModalSession *current() { return s_current; }

    // A window not open when the session began can be used while it lasts:
    // to Qt it becomes a transient of the modal window, which no window
    // manager sees for a window of the normal kind.
    void admit(QWidget *window)
    {
        if (window == m_window || m_openBefore.contains(window) || m_admitted.contains(window))
            return;
        if (window->windowType() != Qt::Window)
            return;
        windowHandleOf(window)->setTransientParent(windowHandleOf(m_window));
        for (ModalSession *session = this; session; session = session->m_outer)
            if (!session->m_admitted.contains(window))
                session->m_admitted.append(window);
    }

    // Shows the window and returns when it has been closed (hidden; a
    // minimised window is still open).
    void showAndWait()
    {
        QEventLoop loop;
        Closing closing(m_window, &loop);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        if (m_window->isVisible())
            loop.exec(QEventLoop::DialogExec);
    }

private:
    class Closing : public QObject
    {
    public:
        Closing(QWidget *window, QEventLoop *loop) : m_window(window), m_loop(loop)
        {
            window->installEventFilter(this);
        }
        ~Closing() override
        {
            if (m_window)
                m_window->removeEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Hide && !event->spontaneous())
                m_loop->quit();
            return false;
        }

    private:
        QPointer<QWidget> m_window;
        QEventLoop *m_loop;
    };

    static inline ModalSession *s_current = nullptr;
    ModalSession *m_outer;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_previous;
    QList<QPointer<QWidget>> m_openBefore;
    QList<QPointer<QWidget>> m_admitted;
    bool m_pointerWasBusy;
    unsigned m_pointerMark = 0;
};

} // namespace

void setMainWindow(QWidget *window)
{
    g_mainWindow = window;
    Minimiser::watch(window);
}

void placeFrame(QWidget *window, const std::function<QPoint(QSize frame)> &where)
{
    const QPoint place = where(window->size().grownBy(frameMargins(window)));
    window->move(place);
    windowHandleOf(window);
    FrameCheck *check = FrameCheck::of(window);
    if (!check)
        check = new FrameCheck(window);
    check->setWhere(where, place);
}

void showWindow(QWidget *window)
{
    if (ModalSession *session = ModalSession::current())
        session->admit(window);
    placeAtFirstDisplay(window);
    Minimiser::watch(window);
    prepareFocus(window);
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    if (!isBlocked(window))
        window->activateWindow();
}

void showModal(QWidget *window, QWidget *owner)
{
    ModalSession session(window, owner);
    session.showAndWait();
}

int runModalDialog(QDialog *dialog)
{
    ModalSession session(dialog, activeProgramWindow());
    return dialog->exec();
}

QWidget *activeProgramWindow()
{
    QWidget *active = QApplication::activeWindow();
    if (active && active->isVisible())
        return active;
    if (g_reactivated && g_reactivated->isVisible())
        return g_reactivated;
    return g_mainWindow;
}

bool isBlocked(const QWidget *window)
{
    const QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !window)
        return false;
    const QWindow *top = modal->windowHandle();
    const QWindow *handle = window->window()->windowHandle();
    return top && handle && handle != top && !top->isAncestorOf(handle, QWindow::IncludeTransients);
}

} // namespace vendaro
