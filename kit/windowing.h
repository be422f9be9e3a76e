// Where the program's windows appear, how one is shown modally, and how they
// are minimised and restored together.
#pragma once

#include <QWidget>
#include <functional>

class QDialog;

namespace vendaro
{

// The main window, over whose frame the other windows are centred, and
// whose minimising minimises the whole program.
void setMainWindow(QWidget *window);

// Shows a window without blocking the others: at its first display centred
// over the main window's frame (left and top never negative), later where it
// was last. An open window comes to the front. It becomes the active window
// unless a modal window keeps it from taking input; a window first shown
// while a modal window is open is not kept from it.
void showWindow(QWidget *window);

// Shows a window modally and returns when it has been closed: every program
// window open before it takes no input until then and keeps its look,
// windows first shown while it is open stay usable, it belongs to `owner`
// and stays in front of it, and on close the window that was active before
// it is active again. The pointer is the normal one while it is open;
// afterwards the pointer it found comes back unless a command changed the
// pointer meanwhile.
void showModal(QWidget *window, QWidget *owner);

// Runs a dialog modally in the same way, owned by the active window, and
// returns its result.
int runModalDialog(QDialog *dialog);

// The active window of the program; just after a modal window has closed,
// the window it gave the activation back to, before the window system has
// made that one active. The main window when none is active.
QWidget *activeProgramWindow();

// True while a modal window keeps `window` from taking input.
bool isBlocked(const QWidget *window);

// Puts the window's outer frame at the point that `where` works out from the
// frame's size. Before the window manager has framed the window, its frame
// is taken to be as thick as the main window's; once the window is on the
// screen, it is put right if its real frame differs.
void placeFrame(QWidget *window, const std::function<QPoint(QSize frame)> &where);

} // namespace vendaro
