// What screen readers are told beyond what Qt tells them: the program's
// windows built on a plain widget are dialogs, a clickable label is a link
// or a button that can be pressed, and pictures that only decorate are left
// out.
#pragma once

class QWidget;

namespace vendaro
{

// Installs the program's interfaces for screen readers; once for the
// application.
void installAccessibility();

// The window is announced as a dialog with its title as its name.
void markAsDialog(QWidget *window);

// The picture only decorates: screen readers do not see it.
void markAsDecorative(QWidget *picture);

} // namespace vendaro
