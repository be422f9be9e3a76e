// How a command of a window runs, the busy pointer it may show, and the
// error box that shows its failure.
#pragma once

#include "kit/windowing.h"

#include <QAction>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>
#include <type_traits>

namespace vendaro
{

QString applicationTitle(); // "Vendaro 2"

// ---- Error box -----------------------------------------------------------
// The text shown: the message, plus a full stop when its last character's
// code is greater than that of '.'.
QString errorBoxText(const QString &message);

// Shows the error box (caption "Vendaro 2", error icon, OK) owned by the
// active window and waits until it is closed; no other window takes input
// meanwhile. Ctrl+C in the box copies its caption and text to the
// clipboard.
void showErrorBox(const QString &message);

// Tests replace the box: the hook receives the owner and the final text.
using ErrorBoxHook = std::function<void(QWidget *owner, const QString &text)>;
void setErrorBoxHook(ErrorBoxHook hook); // an empty hook brings the box back

// ---- Busy pointer --------------------------------------------------------
void setBusyPointer();
void setNormalPointer();
bool isBusyPointer();
// Counts every call of the two above, so that a caller can tell whether a
// command changed the pointer while it waited.
unsigned pointerChanges();

// ---- Commands --------------------------------------------------------------
// Runs one command of a window. A failure ends the command and is shown in
// the error box; the busy pointer, if the command left it, becomes normal.
void runCommand(const std::function<void()> &command);

// The text of a failure whose type the program knows and the kit does not
// (the document's FileError): a null string for any other failure, whose
// what() is then read in the system's encoding. Set at the start
// (app/startup.cpp).
using FailureText = QString (*)(const std::exception &failure);
void setFailureText(FailureText read);

// Runs `handler` of the window `receiver` as a command (runCommand) each
// time `sender` sends `signal`. While a popup is open Qt lets shortcuts
// through to windows that a modal window blocks; an action's command waits
// all the same.
template <class Sender, class Signal, class Receiver>
void connectCommand(Sender *sender, Signal signal, Receiver *receiver, void (Receiver::*handler)())
{
    QObject::connect(sender, signal, receiver, [receiver, handler] {
        if constexpr (std::is_base_of_v<QAction, Sender>) {
            if (isBlocked(receiver))
                return;
        }
        runCommand([receiver, handler] { (receiver->*handler)(); });
    });
}

} // namespace vendaro
