#include "app/appshell.h"

#include "app/pictures.h"
#include "main/documentfile.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QIconEngine>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>
#include <QWindow>

namespace vendaro
{

QString applicationTitle()
{
    return QStringLiteral("Vendaro 2");
}

// ---- Error box ---------------------------------------------------------------

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

namespace
{

ErrorBoxHook g_errorBoxHook;

// The message box copies itself to the clipboard on Ctrl+C, the way the
// system's message box does on Windows.
class ErrorBox : public QMessageBox
{
public:
    ErrorBox(QWidget *owner, const QString &text)
        : QMessageBox(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, owner)
    {
        setWindowModality(Qt::ApplicationModal);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
#ifndef Q_OS_WIN
        if (event == QKeySequence::Copy) {
            const QString rule = QStringLiteral("---------------------------\n");
            QGuiApplication::clipboard()->setText(rule + windowTitle() + u'\n' + rule + text() +
                                                  u'\n' + rule + QStringLiteral("OK   \n") + rule);
            event->accept();
            return;
        }
#endif
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

void setErrorBoxHook(ErrorBoxHook hook)
{
    g_errorBoxHook = std::move(hook);
}

void showErrorBox(const QString &message)
{
    QWidget *owner = QApplication::activeWindow();
    if (!owner)
        owner = mainWindow();
    const QString text = errorBoxText(message);
    if (g_errorBoxHook) {
        g_errorBoxHook(owner, text);
        return;
    }
    ErrorBox box(owner, text);
    box.exec();
}

// ---- Busy pointer --------------------------------------------------------------

namespace
{
bool g_busy = false;
unsigned g_pointerChanges = 0;
} // namespace

void setBusyPointer()
{
    ++g_pointerChanges;
    if (g_busy)
        return;
    g_busy = true;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void setNormalPointer()
{
    ++g_pointerChanges;
    if (!g_busy)
        return;
    g_busy = false;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool isBusyPointer()
{
    return g_busy;
}

// ---- Commands ----------------------------------------------------------------

void runCommand(const std::function<void()> &command)
{
    QString failure;
    try {
        command();
        return;
    } catch (const FileError &error) {
        failure = error.message();
    } catch (const std::bad_alloc &) {
        failure = QStringLiteral("Out of memory");
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    if (g_busy)
        setNormalPointer();
    showErrorBox(failure);
}

// ---- Windows -------------------------------------------------------------------

namespace
{

QPointer<QWidget> g_mainWindow;
int g_modalDepth = 0;
bool g_minimising = false; // windows hidden with the minimised main window

const char *const PlacedProperty = "vendaroPlaced";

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

QPoint clampToZero(QPoint p)
{
    return {std::max(p.x(), 0), std::max(p.y(), 0)};
}

// Works out a window's place at its first display.
void placeAtFirstDisplay(QWidget *window)
{
    if (window->property(PlacedProperty).toBool())
        return;
    window->setProperty(PlacedProperty, true);
    // The frame is not known before the window is shown: take the client
    // area's size for it, the difference being the title bar and border.
    const QSize size = window->size();
    QRect area;
    if (window == g_mainWindow || !g_mainWindow) {
        QScreen *screen = QGuiApplication::primaryScreen();
        area = screen ? screen->virtualGeometry() : QRect(0, 0, size.width(), size.height());
    } else {
        area = g_mainWindow->frameGeometry();
    }
    const QPoint topLeft(area.x() + (area.width() - size.width()) / 2,
                         area.y() + (area.height() - size.height()) / 2);
    window->move(clampToZero(topLeft));
}

// Keeps disabled windows from being closed while a modal window is open.
class CloseBlocker : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && !w->isEnabled()) {
                event->ignore();
                return true;
            }
        }
        return false;
    }
};

// Minimising the main window takes every open program window with it.
class MinimiseAll : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == g_mainWindow && event->type() == QEvent::WindowStateChange) {
            if (g_mainWindow->isMinimized() && m_hidden.isEmpty()) {
                g_minimising = true;
                for (QWidget *w : openProgramWindows(g_mainWindow)) {
                    m_hidden.append(w);
                    w->hide();
                }
                g_minimising = false;
            } else if (!g_mainWindow->isMinimized() && !m_hidden.isEmpty()) {
                const auto hidden = std::exchange(m_hidden, {});
                for (const QPointer<QWidget> &w : hidden)
                    if (w)
                        w->show();
            }
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_hidden;
};

// Ends a modal run when its window is hidden (closed), but not when it goes
// with the minimised main window.
class ModalEnd : public QObject
{
public:
    ModalEnd(QEventLoop *loop, QObject *parent) : QObject(parent), m_loop(loop) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && !g_minimising)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
};

} // namespace

void setMainWindow(QWidget *window)
{
    g_mainWindow = window;
    window->installEventFilter(new MinimiseAll(window));
}

QWidget *mainWindow()
{
    return g_mainWindow;
}

void showWindow(QWidget *window)
{
    placeAtFirstDisplay(window);
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void showModal(QWidget *window, QWidget *owner)
{
    const bool pointerWasBusy = g_busy;
    setNormalPointer();
    const unsigned pointerMark = g_pointerChanges;

    QPointer<QWidget> previouslyActive = QApplication::activeWindow();
    if (!previouslyActive)
        previouslyActive = owner;
    // Disabling a window takes the focus from its controls: each window's
    // focused control is noted, to give it back afterwards.
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> disabled;
    static CloseBlocker *closeBlocker = new CloseBlocker(qApp);
    for (QWidget *w : openProgramWindows(window)) {
        if (!w->isEnabled())
            continue;
        disabled.append(std::make_pair(QPointer<QWidget>(w), QPointer<QWidget>(w->focusWidget())));
        w->setEnabled(false);
        w->installEventFilter(closeBlocker);
    }

    placeAtFirstDisplay(window);
    window->winId(); // the native window exists from here on
    if (owner && owner->windowHandle() && window->windowHandle())
        window->windowHandle()->setTransientParent(owner->windowHandle());

    QEventLoop loop;
    auto *end = new ModalEnd(&loop, window);
    window->installEventFilter(end);
    ++g_modalDepth;
    window->show();
    window->raise();
    window->activateWindow();
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
    --g_modalDepth;
    window->removeEventFilter(end);
    delete end;

    for (const auto &[w, focused] : disabled) {
        if (!w)
            continue;
        w->removeEventFilter(closeBlocker);
        w->setEnabled(true);
        if (focused && focused->isVisible() && focused->isEnabled())
            focused->setFocus();
        else if (QWidget *now = w->focusWidget())
            now->clearFocus();
    }
    if (previouslyActive && previouslyActive->isVisible()) {
        previouslyActive->raise();
        previouslyActive->activateWindow();
    }

    if (g_pointerChanges == pointerMark && pointerWasBusy)
        setBusyPointer();
}

bool modalWindowOpen()
{
    return g_modalDepth > 0;
}

} // namespace vendaro

#include "app/textfields.h"

#include <QFile>
#include <QFontDatabase>
#include <QPushButton>
#include <cmath>

namespace vendaro
{

namespace
{

// A standard icon the application's style makes only when it is first
// drawn. The menu bar asks for the icon of its overflow button as it is
// built, without a style option; making it at once would load every image
// plug-in, only to learn the format of a picture that the main window's short
// menu bar never shows.
class IconOnFirstUse : public QIconEngine
{
public:
    explicit IconOnFirstUse(QStyle::StandardPixmap which) : m_which(which) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine *clone() const override { return new IconOnFirstUse(*this); }
    QString key() const override { return QStringLiteral("IconOnFirstUse"); }

private:
    const QIcon &icon()
    {
        if (m_icon.isNull()) {
            // With an option the style makes the icon itself (see below).
            QStyleOption option;
            option.direction = QGuiApplication::layoutDirection();
            m_icon = QApplication::style()->standardIcon(m_which, &option);
        }
        return m_icon;
    }

    QStyle::StandardPixmap m_which;
    QIcon m_icon;
};

class ProgramStyle : public QProxyStyle
{
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton && !option)
            return QIcon(new IconOnFirstUse(which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void prepareApplication()
{
    QApplication::setStyle(new ProgramStyle);
    QApplication::setApplicationName(QStringLiteral("vendaro2"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.1.32"));
    QApplication::setWindowIcon(QIcon(picture(QStringLiteral(":/assets/vendaro2.png"))));
    // The main window decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    installApplicationFonts();
}

void installApplicationFonts()
{
    // Wine's Tahoma has the metrics the window layouts were drawn for. Its
    // bold face draws small sizes thin and spaced out, so bold text is drawn
    // from the regular face instead. (Asking the font database which families
    // exist would read every font of the system first, which slows the start.)
    for (const char *file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/fonts/truetype/wine/tahoma.ttf"}) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
            break;
    }
    // Substitutes serve only where a family is missing.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    QFont::insertSubstitutions(QStringLiteral("Lucida Console"),
                               {QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono"),
                                QStringLiteral("Monospace")});
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}

void prepareWindow(QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (w->testAttribute(Qt::WA_SetFont) && w->font().pixelSize() <= 0 &&
            w->font().pointSizeF() > 0) {
            QFont font = w->font();
            font.setPixelSize(int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
            w->setFont(font);
        }
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            button->setAutoDefault(true);
            button->setDefault(false);
        }
    }
    guardLineEdits(window);
}

namespace
{

class FirstPolish : public QObject
{
public:
    FirstPolish(QWidget *window, std::function<void()> finish)
        : QObject(window), m_finish(std::move(finish))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        // Qt asks every new window to polish itself at the first turn of
        // the event loop; a hidden one is polished when it is shown instead.
        if (event->type() == QEvent::PolishRequest)
            return true;
        if (event->type() == QEvent::Polish) {
            watched->removeEventFilter(this);
            std::exchange(m_finish, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> m_finish;
};

} // namespace

void whenFirstPolished(QWidget *window, std::function<void()> finish)
{
    new FirstPolish(window, std::move(finish));
}

} // namespace vendaro
