// The program's four windows, created once at start in their order and kept
// until the program ends.
#pragma once

namespace vendaro
{

// Creates the main window, the wizard, the about box and the help window, in
// that order; the first becomes the main window. None is shown.
void createWindowSet();

// Deletes the four windows, the main window last.
void destroyWindowSet();

} // namespace vendaro
