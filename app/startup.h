// How the program starts, and what keeps its start short.
//
// The start creates all four windows before the main window's first paint,
// yet costs little more than a bare editor: what only a window's display
// needs waits for that display. Each of these ways is written here once; the
// README ("Performance") gives the time each one saves.
//   - Pictures baked into the program as pixels when it is built
//     (bakedPicture): no image file is decoded and no image plug-in loaded.
//   - The style's standard icons made when first drawn (the application's
//     style): the menu bar's overflow picture would load every image plug-in.
//   - Hidden windows finished when first polished (whenFirstPolished,
//     finishAtFirstDisplay): their pictures and label sizes wait.
//   - The editor's document takes its font when the editor is first shown
//     (deferEditorFont): the hidden, empty editor is laid out once, not twice.
//   - The file dialogs made when first used (fileDialogAtFirstUse): a file
//     dialog starts reading folders as soon as it exists.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QWidget;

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

// The picture at `path` (":/assets/…") as it was baked into the program
// when it was built, or a null image when it was not baked.
QImage bakedPicture(const QString &path);

// Runs `finish` once, when `window` is first polished: just before it is
// first shown, or first drawn into a picture.
void whenFirstPolished(QWidget *window, std::function<void()> finish);

// When `window` is first polished, gives its labels and buttons their
// pictures and makes each of `labels` one line as large as its text.
void finishAtFirstDisplay(QWidget *window, QList<QLabel *> labels);

// Leaves the editor's document in its earlier font while the editor has
// never been shown and holds no text; it takes the editor's font when the
// editor is first shown or first given text, whichever comes first.
void deferEditorFont(QPlainTextEdit *editor);

// The file dialog `dialog` points to, made with `owner` and readied by
// `setUp` the first time it is asked for.
QFileDialog *fileDialogAtFirstUse(QFileDialog *&dialog, QWidget *owner,
                                  const std::function<void(QFileDialog *)> &setUp);

} // namespace vendaro
