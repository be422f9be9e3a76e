#include "kit/pictures.h"

#include "kit/bakedpictures.h"
#include "kit/look.h"

#include <QAbstractButton>
#include <QEvent>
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
    QImageReader reader(path, path.section(u'.', -1).toLatin1());
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The picture at `path`, decoded once.
QImage sharedPicture(const QString &path)
{
    // Images, not pixmaps, are kept: they may outlive the application.
    static QHash<QString, QImage> images;
    auto found = images.constFind(path);
    if (found == images.constEnd())
        found = images.insert(path, readPicture(path));
    return *found;
}

// ":/assets/name@2x.ext" for ":/assets/name.ext".
QString twiceAsLarge(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? path + QLatin1String("@2x")
                   : path.left(dot) + QLatin1String("@2x") + path.mid(dot);
}

} // namespace

QPixmap picture(const QString &path, qreal devicePixelRatio)
{
    const QImage normal = sharedPicture(path);
    if (devicePixelRatio <= 1 || normal.isNull())
        return QPixmap::fromImage(normal);
    QImage large = sharedPicture(twiceAsLarge(path));
    if (large.size() != normal.size() * 2)
        return QPixmap::fromImage(normal);
    // Made at the screen's own pixels from the larger picture, so that a
    // scale between the two is not left to each paint.
    if (devicePixelRatio != 2)
        large = large.scaled((QSizeF(normal.size()) * devicePixelRatio).toSize(),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap shown = QPixmap::fromImage(large);
    shown.setDevicePixelRatio(devicePixelRatio);
    return shown;
}

QIcon pictureIcon(const QString &path, qreal devicePixelRatio)
{
    QIcon icon(picture(path));
    if (devicePixelRatio > 1)
        icon.addPixmap(picture(path, devicePixelRatio));
    return icon;
}

void loadPictures(QWidget *window)
{
    const qreal ratio = window->devicePixelRatio();
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        const QString path = widget->property("picture").toString();
        if (path.isEmpty())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            label->setPixmap(picture(path, ratio));
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setIcon(pictureIcon(path, ratio));
    }
}

// ---- Pictures baked when the program is built -------------------------------

// Start-up trick: the pictures shown at start are pixels baked into the
// program (assets/draw/bakepictures.cpp), so no image file is decoded and no
// image plug-in loaded: decoding them costs 9.5 % more instructions at
// start, about 9 ms (README, "Performance").
QImage bakedPicture(const QString &path)
{
    for (int i = 0; i < bakedPictureCount; ++i) {
        const BakedPicture &baked = bakedPictures[i];
        if (QStringView(baked.path) == path) {
            QImage image(reinterpret_cast<const uchar *>(baked.pixels), baked.width, baked.height,
                         baked.opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
            // As Qt's readers take it from the name of a file "name@2x.ext".
            if (path.contains(QLatin1String("@2x.")))
                image.setDevicePixelRatio(2);
            return image;
        }
    }
    return QImage();
}

// ---- Windows finished when first polished -----------------------------------

// Start-up trick: the hidden windows (wizard, about box, help) load their
// pictures and fit their labels when first polished, not when made: done at
// once it costs 61 % more instructions at start, about 27 ms (README,
// "Performance").
namespace
{

class FirstPolish : public QObject
{
public:
    FirstPolish(QWidget *window, std::function<void()> finish)
        : QObject(window), m_finish(std::move(finish))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        // Qt asks every new window to polish itself at the first turn of
        // the event loop; a hidden one is polished when it is shown instead.
        if (event->type() == QEvent::PolishRequest)
            return true;
        if (event->type() == QEvent::Polish) {
            watched->removeEventFilter(this);
            std::exchange(m_finish, nullptr)();
        }
        return false;
    }

private:
    std::function<void()> m_finish;
};

} // namespace

void whenFirstPolished(QWidget *window, std::function<void()> finish)
{
    new FirstPolish(window, std::move(finish));
}

void finishAtFirstDisplay(QWidget *window, QList<QLabel *> labels)
{
    whenFirstPolished(window, [window, labels = std::move(labels)] {
        loadPictures(window);
        for (QLabel *label : labels)
            fitLabelToText(label);
    });
}

} // namespace vendaro
