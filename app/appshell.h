// What every window of the program shares: the application title, the error
// box, the busy pointer, placement, the program's own modal display and the
// way a command runs.
#pragma once

#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

namespace vendaro
{

QString applicationTitle(); // "Vendaro 2"

// ---- Error box -----------------------------------------------------------
// The text shown: the message, plus a full stop when its last character's
// code is greater than that of '.'.
QString errorBoxText(const QString &message);

// Shows the error box (caption "Vendaro 2", error icon, OK) owned by the
// active window and waits until it is closed. Ctrl+C in the box copies its
// caption and text to the clipboard.
void showErrorBox(const QString &message);

// Tests replace the box: the hook receives the owner and the final text.
using ErrorBoxHook = std::function<void(QWidget *owner, const QString &text)>;
void setErrorBoxHook(ErrorBoxHook hook); // an empty hook brings the box back

// ---- Busy pointer --------------------------------------------------------
void setBusyPointer();
void setNormalPointer();
bool isBusyPointer();

// ---- Commands --------------------------------------------------------------
// Runs one command of a window. A failure ends the command and is shown in
// the error box; the busy pointer, if the command left it, becomes normal.
void runCommand(const std::function<void()> &command);

// ---- Windows ---------------------------------------------------------------
// The main window, over whose frame the other windows are centred.
void setMainWindow(QWidget *window);
QWidget *mainWindow();

// Shows a window without blocking the others: at its first display centred
// over the main window's frame (left and top never negative), later where it
// was last. An open window comes to the front.
void showWindow(QWidget *window);

// Shows a window modally and returns when it has been closed: every program
// window open before it is disabled until then, windows first shown while it
// is open stay usable, it stays in front of its owner, and on close the
// window that was active before it is active again. The pointer is the
// normal one while it is open; afterwards the pointer it found comes back
// unless a command changed the pointer meanwhile.
void showModal(QWidget *window, QWidget *owner);

// True while a window shown by showModal is open.
bool modalWindowOpen();

// ---- Look and keys ---------------------------------------------------------
// Names the application, gives every window the program's icon, leaves the
// end of the program to the main window and installs the fonts.
void prepareApplication();

// Makes Tahoma (or a metric-compatible face) the program's font, 8 pt at
// 96 dots per inch (11 pixels), and maps Lucida Console to a monospace face
// where the system has none.
void installApplicationFonts();

// Readies a window built from its form: fonts given in points become the
// pixel heights they have at 96 dots per inch, Enter and Space press the
// focused push button (no button is a default or cancel button), and every
// single-line field keeps to the code page and to one line.
void prepareWindow(QWidget *window);

// Runs `finish` once, when `window` is first polished: just before it is
// first shown, or first drawn into a picture. Windows made hidden at start
// leave to it the work that only their display needs, such as decoding
// pictures and fitting labels to their text, so the program starts sooner.
void whenFirstPolished(QWidget *window, std::function<void()> finish);

} // namespace vendaro
