// The program's pictures, by resource path (":/assets/…").
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace vendaro
{

// The picture at `path`, decoded once and then shared by every window that
// shows it; a null pixmap when it cannot be read. Pictures baked into the
// program when it was built are not decoded at all. The reader is chosen by
// the file's suffix, so no other image reader is loaded to guess the format.
//
// On a screen of a device pixel ratio above 1 the picture comes from the one
// drawn at twice the pixels ("name@2x.ext"), made to that ratio's pixels
// (75 % of them at 150 %), so that no picture is shown enlarged; without
// such a picture, the normal one.
QPixmap picture(const QString &path, qreal devicePixelRatio = 1);

// The picture at `path` as an icon, with its pixels for `devicePixelRatio`
// besides the normal ones.
QIcon pictureIcon(const QString &path, qreal devicePixelRatio);

// Gives each label and button of `window` whose "picture" property names a
// picture that picture (a button as its icon), at the window's device pixel
// ratio. The forms name their pictures
// this way so that the window decides when they are loaded.
void loadPictures(QWidget *window);

// The picture at `path` (":/assets/…") as it was baked into the program
// when it was built, or a null image when it was not baked.
QImage bakedPicture(const QString &path);

// Runs `finish` once, when `window` is first polished: just before it is
// first shown, or first drawn into a picture.
void whenFirstPolished(QWidget *window, std::function<void()> finish);

// When `window` is first polished, gives its labels and buttons their
// pictures and makes each of `labels` one line as large as its text.
void finishAtFirstDisplay(QWidget *window, QList<QLabel *> labels);

} // namespace vendaro
