/*
 * Runs window commands and turns their failures into an error box. runCommand catches the
 * exception, picks its text, ends a busy pointer and hands the text to showErrorBox, which passes
 * it to a hook or shows a modal box. The hook, the failure reader and the pointer state are held
 * once for the whole program, so a change made by one window is seen by the others.
 */
#include "kit/commands.h"

#include "kit/windowing.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMessageBox>

namespace vendaro
{

QString applicationTitle()
{
    return QStringLiteral("Vendaro 2");
}

// ---- Error box ---------------------------------------------------------------

QString errorBoxText(const QString &message)
{
    // Compares character codes: a letter such as "d" (100) is above "." (46) and gets a full stop,
    // while "!" (33) and "." itself do not. The empty check must come first, as back() needs a
    // character.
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
    QWidget *owner = activeProgramWindow();
    const QString text = errorBoxText(message);
    // The hook gets the finished text and replaces the modal wait, so the call returns as soon as
    // the hook does.
    if (g_errorBoxHook) {
        g_errorBoxHook(owner, text);
        return;
    }
    ErrorBox box(owner, text);
    runModalDialog(&box);
}

// ---- Busy pointer --------------------------------------------------------------

namespace
{
bool g_busy = false;
unsigned g_pointerChanges = 0;
} // namespace

void setBusyPointer()
{
    // Counted before the early return, so even a call that finds the pointer already busy shows in
    // pointerChanges().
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
    // Empties the whole stack of override cursors, including those set elsewhere while the pointer
    // was busy.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool isBusyPointer()
{
    return g_busy;
}

unsigned pointerChanges()
{
    return g_pointerChanges;
}

// ---- Commands ----------------------------------------------------------------

namespace
{
FailureText g_failureText = nullptr;
} // namespace

void setFailureText(FailureText read)
{
    g_failureText = read;
}

void runCommand(const std::function<void()> &command)
{
    QString failure;
    try {
        command();
        return;
    } catch (const std::bad_alloc &) {
        // Must stand before std::exception, its base class, which would otherwise catch it first.
        failure = QStringLiteral("Out of memory");
    } catch (const std::exception &error) {
        if (g_failureText)
            failure = g_failureText(error);
        // Tests for null, not empty: an empty but non-null text from the reader is kept.
        if (failure.isNull())
            failure = QString::fromLocal8Bit(error.what());
    }
    // Done before the box opens, so that the user does not answer it under a wait cursor.
    if (g_busy)
        setNormalPointer();
    showErrorBox(failure);
}

} // namespace vendaro
