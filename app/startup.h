// How the program starts: the application readied, the four windows made,
// the main window shown. It creates all four windows before the main
// window's first paint, yet costs little more than a bare editor: each way
// of keeping it short lives beside its subject (kit/pictures.cpp,
// kit/look.cpp, kit/filedialogs.cpp, main/textfields.cpp) with the time it
// saves; the README ("Performance") gives the measurements.
#pragma once

#include <QStringList>
#include <functional>

namespace vendaro
{

// Called after each step of the start with the step's name.
using StartStepDone = std::function<void(const char *step)>;

// The program's start, once its QApplication exists: the application's
// name, style, icon, Slovak texts and fonts (the first time only); the
// four windows in their order, the first becoming the main window; the main
// window shown. `arguments`, when given, is the command line (main() has
// answered "--help", "--version" and the jobs without windows): a file it
// names is opened as Open opens it once the event loop runs.
void startProgram(const QStringList &arguments = {}, const StartStepDone &stepDone = {});

// Deletes the four windows, the main window last.
void endProgram();

} // namespace vendaro
