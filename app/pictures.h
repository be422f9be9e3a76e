// The program's pictures, by resource path (":/assets/…").
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

class QWidget;

namespace vendaro
{

// The picture at `path`, decoded once and then shared by every window that
// shows it; a null pixmap when it cannot be read. Pictures baked into the
// program when it was built are not decoded at all. The reader is chosen by
// the file's suffix, so no other image reader is loaded to guess the format.
QPixmap picture(const QString &path);

// Gives each label and button of `window` whose "picture" property names a
// picture that picture (a button as its icon). The forms name their pictures
// this way so that the window decides when they are loaded.
void loadPictures(QWidget *window);

} // namespace vendaro
