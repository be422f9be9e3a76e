// The program's file dialogs.
#pragma once

#include <functional>

class QFileDialog;
class QWidget;

namespace vendaro
{

// The file dialog `dialog` points to, made with `owner` and readied by
// `setUp` the first time it is asked for; beyond Windows its list gives
// sizes and dates in Slovak.
QFileDialog *fileDialogAtFirstUse(QFileDialog *&dialog, QWidget *owner,
                                  const std::function<void(QFileDialog *)> &setUp);

} // namespace vendaro
