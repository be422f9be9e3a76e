/*
 * Supplies pictures by resource path, from baked pixels where there are some and otherwise decoded
 * once, and puts them on a window's labels and buttons.
 */
#include "app/pictures.h"

#include "app/startup.h"

#include <QAbstractButton>
#include <QHash>
#include <QImageReader>
#include <QLabel>

namespace vendaro
{

namespace
{

QImage readPicture(const QString &path)
{
    if (QImage baked = bakedPicture(path); !baked.isNull())
        return baked;
    // The suffix names the format: ":/a/b.png" is read as "png", and no other is tried.
    QImageReader reader(path, path.section(u'.', -1).toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QPixmap picture(const QString &path)
{
    // Images, not pixmaps, are kept: they may outlive the application.
    static QHash<QString, QImage> images;
    auto found = images.constFind(path);
    // A failed read is stored as a null image too, so it is not repeated.
    if (found == images.constEnd())
        found = images.insert(path, readPicture(path));
    return QPixmap::fromImage(*found);
}

void loadPictures(QWidget *window)
{
    // Descendants at every depth are visited, but not the window itself.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const QString path = widget->property("picture").toString();
        if (path.isEmpty())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setPixmap(picture(path));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setIcon(QIcon(picture(path)));
    }
}

} // namespace vendaro
