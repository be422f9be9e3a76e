// How a command of a window runs, the busy pointer it may show, and the
// error box that shows its failure.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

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

} // namespace vendaro
