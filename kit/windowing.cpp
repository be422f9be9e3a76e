#include "kit/windowing.h"

#include "kit/commands.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#if VENDARO_X11
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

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

// ---- The X window system ------------------------------------------------------------

#if VENDARO_X11
// The window manager has framed the window, or changed its frame.
void frameKnown(xcb_window_t window);
#endif

// True while the program as a whole is minimised (see Minimiser).
bool programMinimised = false;

#if VENDARO_X11
// What the program learns from X beyond what Qt passes on: when the window
// manager closes a window at the user's word (its close box, its close key),
// the time of that action, which the activation of the next window needs to
// pass the focus-stealing prevention of xfwm4 and metacity; whether a
// window is rolled up (shaded), which some window managers mark as hidden;
// and the focus a window blocked by a minimised modal window gets, which Qt
// would pass on to that window.
class X11Link : public QObject, public QAbstractNativeEventFilter
{
public:
    // The running application's link, or none when it does not run on X.
    static X11Link *get()
    {
        auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        // The offscreen platform answers too, without a connection.
        if (!x11 || !x11->connection())
            return nullptr;
        static QPointer<X11Link> link;
        if (!link)
            link = new X11Link(x11->connection());
        return link;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_FOCUS_IN) {
            const auto *focus = static_cast<const xcb_focus_in_event_t *>(message);
            if (holdBackFocus(focus->event))
                return true;
            if (focus->detail != XCB_NOTIFY_DETAIL_POINTER)
                passFocusToModal(focus->event);
            return false;
        }
        // Qt passes a blocked window's loss of the focus on to the modal
        // window as well, which would restore it as the focus given does.
        if (kind == XCB_FOCUS_OUT) {
            const auto *focus = static_cast<const xcb_focus_out_event_t *>(message);
            return focus->detail != XCB_NOTIFY_DETAIL_POINTER && holdBackFocus(focus->event);
        }
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto *property = static_cast<const xcb_property_notify_event_t *>(message);
            if (property->atom == m_wmState && m_heldBackFor != XCB_WINDOW_NONE &&
                (property->window == m_heldBackFor || property->window == m_heldBackOwner))
                passHeldBackFocus();
            else if (property->atom == m_frameExtents)
                frameKnown(property->window);
            return false;
        }
        if (kind != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        if (client->format != 32 || client->type != m_protocols)
            return false;
        if (client->data.data32[0] == m_deleteWindow)
            m_closeTime = client->data.data32[1];
        else if (client->data.data32[0] == m_takeFocus)
            return holdBackFocus(client->window);
        return false;
    }

    // Forgets the time of the last close by the window manager.
    void forgetClose() { m_closeTime = XCB_CURRENT_TIME; }

    // Forgets focus held back for a modal window that has closed.
    void forgetHeldBackFocus() { m_heldBackFor = m_heldBackOwner = XCB_WINDOW_NONE; }

    // Asks the window manager to make `window` active with the time of the
    // user's action by which the window manager closed a window of the
    // program since forgetClose(), if it did. Qt asks with the time of the
    // last event it saw itself, which is older than that action, and xfwm4
    // and metacity refuse such a request.
    bool activateAfterClose(QWidget *window)
    {
        const xcb_timestamp_t time = std::exchange(m_closeTime, XCB_CURRENT_TIME);
        if (time == XCB_CURRENT_TIME)
            return false;
        return activate(window->windowHandle()->winId(), time);
    }

    bool isShaded(const QWidget *window) const
    {
        const QWindow *handle = window->windowHandle();
        return handle && hasState(handle->winId(), m_shaded);
    }

    // The frame the window manager drew around the window, as it says in
    // _NET_FRAME_EXTENTS; none before it has framed the window.
    QMargins frameExtents(const QWidget *window) const
    {
        const QWindow *handle = window->windowHandle();
        if (!handle || !handle->handle())
            return {};
        xcb_get_property_reply_t *reply =
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, handle->winId(),
                                                    m_frameExtents, XCB_ATOM_CARDINAL, 0, 4),
                                   nullptr);
        if (!reply)
            return {};
        QMargins extents;
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 4 * 4) {
            const auto *value = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            extents = QMargins(int(value[0]), int(value[2]), int(value[1]), int(value[3]));
        }
        std::free(reply);
        return extents;
    }

    // Where the window's client area is on the screen now, which Qt learns
    // only later when the window manager has moved it into its frame.
    QPoint clientPosition(const QWidget *window) const
    {
        const QWindow *handle = window->windowHandle();
        xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
            m_connection, xcb_translate_coordinates(m_connection, handle->winId(), m_root, 0, 0),
            nullptr);
        const QPoint position = reply ? QPoint(reply->dst_x, reply->dst_y) : window->pos();
        std::free(reply);
        return position;
    }

    // The window the window manager says is active.
    xcb_window_t activeWindow() const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, m_root, m_activeWindow, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        xcb_window_t active = XCB_WINDOW_NONE;
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
            active = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
        std::free(reply);
        return active;
    }

    // True when the window is mapped on the screen, minimised or not.
    bool isMapped(const QWidget *window) const
    {
        const QWindow *handle = window->windowHandle();
        if (!handle || !handle->handle())
            return false;
        xcb_get_window_attributes_reply_t *reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, handle->winId()), nullptr);
        const bool mapped = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return mapped;
    }

    // Adds the minimise function to the functions the window declares in
    // its Motif hints, where Qt wrote them without it (a window with no
    // minimise button), or takes the function away again; the decorations
    // stay as they are. Mutter and IceWM refuse to minimise a window that
    // does not declare the function, even at its program's request. True
    // when the hints changed.
    bool declareMinimise(const QWidget *window, bool declared)
    {
        const QWindow *handle = window->windowHandle();
        if (!handle || !handle->handle() || m_motifHints == XCB_ATOM_NONE)
            return false;
        const xcb_window_t id = handle->winId();
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, id, m_motifHints, m_motifHints, 0, 5),
            nullptr);
        if (!reply)
            return false;
        std::array<uint32_t, 5> hints{};
        const bool complete = reply->format == 32 && xcb_get_property_value_length(reply) ==
                                                         int(hints.size() * sizeof(uint32_t));
        if (complete)
            std::memcpy(hints.data(), xcb_get_property_value(reply), sizeof(hints));
        std::free(reply);
        // Flags, then functions; "all" in the functions means all but those
        // listed, which Qt never writes together with a list.
        constexpr uint32_t HasFunctions = 1, AllFunctions = 1, Minimise = 8;
        if (!complete || !(hints[0] & HasFunctions) || (hints[1] & AllFunctions) ||
            bool(hints[1] & Minimise) == declared)
            return false;
        hints[1] ^= Minimise;
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, id, m_motifHints, m_motifHints, 32,
                            uint32_t(hints.size()), hints.data());
        xcb_flush(m_connection);
        return true;
    }

private:
    // Where a request to activate a window comes from.
    enum Source : uint32_t { FromApplication = 1, FromUser = 2 };

    // Asks the window manager to make the window active, as at the user's
    // action of the time given.
    bool activate(xcb_window_t id, xcb_timestamp_t time, Source source = FromApplication)
    {
        xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, id), nullptr);
        if (!tree)
            return false;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = m_activeWindow;
        event.data.data32[0] = source;
        event.data.data32[1] = time;
        event.data.data32[2] = XCB_WINDOW_NONE;
        xcb_send_event(m_connection, 0, tree->root,
                       XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&event));
        std::free(tree);
        xcb_flush(m_connection);
        return true;
    }

    // The program's top-level window with the native window `id`, if any.
    static const QWidget *programWindow(xcb_window_t id)
    {
        const auto all = QApplication::topLevelWidgets();
        for (const QWidget *w : all) {
            const QWindow *handle = w->windowHandle();
            if (handle && handle->handle() && handle->winId() == id)
                return w;
        }
        return nullptr;
    }

    // A click on a window that a modal window blocks activates that window
    // first, and Qt passes the activation on to the modal window as an
    // application's request with the time of the last event it saw, which
    // is older than the click: KWin then keeps the blocked window active.
    // A second request, when the window manager has not followed Qt's a
    // moment later, passes the user's click on as a direct action of the
    // user (as a pager's request), which every window manager follows; only
    // while the modal window is on the screen.
    bool passFocusToModal(xcb_window_t window)
    {
        const QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || modal->windowHandle()->winId() == window)
            return false;
        const QWidget *blocked = programWindow(window);
        if (!blocked || !isBlocked(blocked))
            return false;
        // Only where the window manager has not followed Qt's request
        // a moment later. A window the user may use that is active by
        // then (the help window, opened from the modal one at once)
        // keeps its place.
        QTimer::singleShot(200, this, [this, modal = QPointer<const QWidget>(modal)] {
            if (!modal || modal != QApplication::activeModalWidget() || !isMapped(modal))
                return;
            const xcb_window_t id = modal->windowHandle()->winId();
            const xcb_window_t active = activeWindow();
            if (active == id)
                return;
            if (const QWidget *other = programWindow(active); other && !isBlocked(other))
                return;
            activate(id, XCB_CURRENT_TIME, FromUser);
        });
        return true;
    }

    // Holds back the focus given to `window` while a minimised modal window
    // blocks it, and passes it on to the modal window once that is on the
    // screen again. Qt passes such focus on at once, minimised or not, and
    // xfwm4 and mutter take that for a restore: the program minimised
    // through its main window, which leaves the focus to another of its
    // windows, would come back at once. The modal window's owner counts:
    // mutter marks the modal window minimised only after it gave the focus
    // away, and changes the modal window's state before that (it is no
    // longer focused) while only the owner is marked minimised.
    bool holdBackFocus(xcb_window_t window)
    {
        const QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle())
            return false;
        const xcb_window_t modalId = modal->windowHandle()->winId();
        const QWindow *owner = modal->windowHandle()->transientParent();
        const xcb_window_t ownerId = owner ? owner->winId() : xcb_window_t(XCB_WINDOW_NONE);
        if (window == modalId || !modalHidden(modalId, ownerId))
            return false;
        m_heldBackFor = modalId;
        m_heldBackOwner = ownerId;
        return true;
    }

    bool modalHidden(xcb_window_t modal, xcb_window_t owner) const
    {
        return hasState(modal, m_hidden) || (owner != XCB_WINDOW_NONE && hasState(owner, m_hidden));
    }

    void passHeldBackFocus()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->windowHandle() || modal->windowHandle()->winId() != m_heldBackFor) {
            forgetHeldBackFocus();
            return;
        }
        // Restoring the program makes the modal window active itself.
        if (modalHidden(m_heldBackFor, m_heldBackOwner) || programMinimised)
            return;
        forgetHeldBackFocus();
        modal->windowHandle()->requestActivate();
    }

    bool hasState(xcb_window_t window, xcb_atom_t state) const
    {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_wmState, XCB_ATOM_ATOM, 0, 32), nullptr);
        if (!reply)
            return false;
        const auto *states = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        const bool has = std::find(states, states + count, state) != states + count;
        std::free(reply);
        return has;
    }

    explicit X11Link(xcb_connection_t *connection) : QObject(qApp), m_connection(connection)
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        m_protocols = atom("WM_PROTOCOLS");
        m_deleteWindow = atom("WM_DELETE_WINDOW");
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_wmState = atom("_NET_WM_STATE");
        m_shaded = atom("_NET_WM_STATE_SHADED");
        m_hidden = atom("_NET_WM_STATE_HIDDEN");
        m_takeFocus = atom("WM_TAKE_FOCUS");
        m_motifHints = atom("_MOTIF_WM_HINTS");
        m_frameExtents = atom("_NET_FRAME_EXTENTS");
        qApp->installNativeEventFilter(this);
    }

    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_protocols, m_deleteWindow, m_takeFocus, m_activeWindow, m_wmState, m_shaded,
        m_hidden, m_motifHints, m_frameExtents;
    xcb_timestamp_t m_closeTime = XCB_CURRENT_TIME; // since forgetClose()
    xcb_window_t m_heldBackFor = XCB_WINDOW_NONE;   // the modal window owed the focus
    xcb_window_t m_heldBackOwner = XCB_WINDOW_NONE; // and the window that owns it
};
#endif

// Makes the window active again after a modal window has closed.
void reactivate(QWidget *window)
{
#if VENDARO_X11
    if (X11Link *x11 = X11Link::get(); x11 && x11->activateAfterClose(window))
        return;
#endif
    window->activateWindow();
}

// True when the window is rolled up to its title bar, which is not
// minimised even where the window manager marks it hidden.
bool isShaded([[maybe_unused]] const QWidget *window)
{
#if VENDARO_X11
    if (X11Link *x11 = X11Link::get())
        return x11->isShaded(window);
#endif
    return false;
}

// A window that the program minimises along with the others declares that
// it can be minimised for as long as it is (see X11Link::declareMinimise);
// afterwards it declares what its buttons say again.
const char *const MinimiseDeclaredProperty = "vendaroMinimiseDeclared";

void minimiseWithProgram(QWidget *window)
{
#if VENDARO_X11
    if (X11Link *x11 = X11Link::get(); x11 && x11->declareMinimise(window, true))
        window->setProperty(MinimiseDeclaredProperty, true);
#endif
    window->showMinimized();
}

// Takes back what minimiseWithProgram() declared, once the window is on the
// screen again.
void withdrawMinimise([[maybe_unused]] QWidget *window)
{
#if VENDARO_X11
    if (window->property(MinimiseDeclaredProperty).toBool()) {
        window->setProperty(MinimiseDeclaredProperty, false);
        if (X11Link *x11 = X11Link::get())
            x11->declareMinimise(window, false);
    }
#endif
}

// Restores a window minimised along with the others. Where the window
// manager keeps a minimised window mapped (mutter), mapping it, as Qt
// restores, does nothing: it comes back when activated. True when it was
// activated so.
bool restoreWithProgram(QWidget *window)
{
    bool activated = false;
#if VENDARO_X11
    if (X11Link *x11 = X11Link::get(); x11 && x11->isMapped(window)) {
        window->showNormal();
        window->windowHandle()->requestActivate();
        activated = true;
    }
#endif
    if (!activated)
        window->showNormal();
    withdrawMinimise(window);
    return activated;
}

// A window hidden while minimised keeps that state, and would be shown
// minimised: every window the program shows again comes back as it was
// before it was minimised.
//
// A native window made or changed while the state says minimised starts
// minimised (Qt's xcb plug-in even maps it before it tells the window
// manager otherwise), and the window manager takes the whole program down
// with it. So the hidden window's native window goes, as Qt drops it anyway
// on every close the window system asks for, the state changes without one,
// and the native window is made again in the normal state.
void clearMinimised(QWidget *window)
{
    if (window->isVisible() || !(window->windowState() & Qt::WindowMinimized))
        return;
    if (QWindow *handle = window->windowHandle()) {
        handle->destroy();
        handle->setWindowStates(handle->windowStates() & ~Qt::WindowMinimized);
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

// ---- Placement -------------------------------------------------------------------

QPoint clampToZero(QPoint p)
{
    return {std::max(p.x(), 0), std::max(p.y(), 0)};
}

// The frame the window manager drew around a window; none before it has
// framed it. On X its own word: Qt works the frame out from the windows the
// frame is made of, which KWin and Fluxbox nest otherwise than it expects.
QMargins ownFrameMargins(const QWidget *window)
{
    if (!window || !window->windowHandle())
        return {};
#if VENDARO_X11
    if (X11Link *x11 = X11Link::get()) {
        const QMargins extents = x11->frameExtents(window);
        if (!extents.isNull())
            return extents;
    }
#endif
    return window->windowHandle()->frameMargins();
}

// The frame a window has, or is expected to get: its own once the window
// manager has framed it, else one as thick as the main window's.
QMargins frameMargins(const QWidget *window)
{
    const QMargins own = ownFrameMargins(window);
    return own.isNull() ? ownFrameMargins(g_mainWindow) : own;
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

    // The window manager has made the window's frame known.
    void frameKnown(QWindow *handle)
    {
        if (!m_done)
            check(handle);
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
        auto *handle = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Hide) {
            // Moved elsewhere before it was framed: it stays where it is.
            finish(handle);
            return false;
        }
        if (event->type() == QEvent::Expose && handle->isExposed())
            m_exposed = true;
        else if (event->type() != QEvent::Move)
            return false;
        check(handle);
        return false;
    }

private:
    // Once the window is on the screen and framed where it was placed, it
    // is put where its real frame belongs. Window managers frame a window
    // in steps: KWin draws the frame after the first exposure, first at the
    // screen's corner, and then moves it into place.
    void check(QWindow *handle)
    {
        const QMargins margins = ownFrameMargins(m_window);
        if (!m_exposed || margins.isNull())
            return;
        QPoint client = m_window->geometry().topLeft();
#if VENDARO_X11
        if (X11Link *x11 = X11Link::get())
            client = x11->clientPosition(m_window);
#endif
        // The client area is moved, as Qt may not know the frame yet.
        const QRect frame = QRect(client, m_window->size()).marginsAdded(margins);
        if (frame.topLeft() != m_placed)
            return;
        const QPoint place = m_where(frame.size());
        if (place != m_placed)
            m_window->setGeometry(QRect(place + client - frame.topLeft(), m_window->size()));
        finish(handle);
    }

    void finish(QWindow *handle)
    {
        if (m_done)
            return;
        m_done = true;
        handle->removeEventFilter(this);
        deleteLater();
    }

    static constexpr QLatin1StringView Name{"vendaroFrameCheck"};
    QWidget *m_window;
    std::function<QPoint(QSize)> m_where;
    QPoint m_placed;
    bool m_exposed = false;
    bool m_done = false;
};

#if VENDARO_X11
void frameKnown(xcb_window_t window)
{
    const auto all = QApplication::topLevelWidgets();
    for (QWidget *w : all) {
        QWindow *handle = w->windowHandle();
        if (handle && handle->handle() && handle->winId() == window) {
            if (FrameCheck *check = FrameCheck::of(w))
                check->frameKnown(handle);
            return;
        }
    }
}
#endif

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
        if (minimised == programMinimised || !window->isVisible() ||
            (minimised && isShaded(window)))
            return false;
        // A window is not back while the window that owns it is minimised:
        // mutter changes the modal window's state when it takes the focus
        // from it, before it marks it minimised with its owner.
        const QWindow *owner =
            window->windowHandle() ? window->windowHandle()->transientParent() : nullptr;
        if (!minimised && owner && (owner->windowStates() & Qt::WindowMinimized))
            return false;
        programMinimised = minimised;
        if (!minimised)
            withdrawMinimise(window);
        bool activatedOther = false;
        for (QWidget *other : openProgramWindows(window)) {
            if (minimised && !other->isMinimized())
                minimiseWithProgram(other);
            else if (!minimised && other->isMinimized())
                activatedOther = restoreWithProgram(other) || activatedOther;
        }
        // The modal window, if one is open, or else the window restored,
        // is the active one.
        QWidget *modal = QApplication::activeModalWidget();
        if (!minimised && (activatedOther || (modal && QApplication::activeWindow() != modal))) {
            QWidget *front = modal ? modal : window;
            front->raise();
            front->activateWindow();
        }
        return false;
    }

private:
    using QObject::QObject;
    static constexpr const char *WatchedProperty = "vendaroMinimisedWithProgram";
};

// ---- The close key over a popup ------------------------------------------------------

#ifndef Q_OS_WIN
// While a popup (a menu, a file name's completion list) is open, it holds the
// keyboard, so the window manager never sees its close key, Alt+F4 on the
// desktops the program runs on: the program closes the popup and its window
// itself, as the window manager does without the popup.
class CloseKeyOverPopup : public QObject
{
public:
    static void install()
    {
        static constexpr QLatin1StringView Name{"vendaroCloseKeyOverPopup"};
        if (!qApp->findChild<QObject *>(Name, Qt::FindDirectChildrenOnly)) {
            auto *filter = new CloseKeyOverPopup(qApp);
            filter->setObjectName(Name);
            qApp->installEventFilter(filter);
        }
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress ||
            static_cast<QKeyEvent *>(event)->keyCombination() !=
                QKeyCombination(Qt::AltModifier, Qt::Key_F4))
            return false;
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            return false;
        QPointer<QWidget> window = QApplication::activeWindow();
        if (!window && popup->parentWidget())
            window = popup->parentWidget()->window();
        while (QWidget *open = QApplication::activePopupWidget())
            open->close();
        if (window)
            window->close();
        return true;
    }

private:
    using QObject::QObject;
};
#endif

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
        clearMinimised(window);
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
#if VENDARO_X11
        if (X11Link *x11 = X11Link::get())
            x11->forgetClose();
#endif
        s_current = this;
    }

    ~ModalSession()
    {
        s_current = m_outer;
#if VENDARO_X11
        if (X11Link *x11 = X11Link::get())
            x11->forgetHeldBackFocus();
#endif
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
            reactivate(m_previous);
            g_reactivated = m_previous;
        }
        if (pointerChanges() == m_pointerMark && m_pointerWasBusy)
            setBusyPointer();
    }

    static ModalSession *current()
    {
        return s_current;
    }

    // A window not open when the session began, or closed since, can be used
    // while it lasts:
    // to Qt it becomes a transient of the modal window, which no window
    // manager sees for a window of the normal kind.
    void admit(QWidget *window)
    {
        if (window == m_window || m_admitted.contains(window))
            return;
        // One that was open, and has been closed since, is shown anew.
        if (m_openBefore.contains(window)) {
            if (window->isVisible())
                return;
            m_openBefore.removeAll(window);
        }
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
#ifndef Q_OS_WIN
    CloseKeyOverPopup::install();
#endif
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
    // Placed before its native window is made (as admitting it does): a
    // native window made first is placed by the window manager instead.
    placeAtFirstDisplay(window);
    if (ModalSession *session = ModalSession::current())
        session->admit(window);
    Minimiser::watch(window);
    prepareFocus(window);
    if (window->isVisible() && window->isMinimized())
        window->showNormal();
    else {
        clearMinimised(window);
        window->show();
    }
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
