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

} // namespace

QPixmap picture(const QString &path)
{
    // Images, not pixmaps, are kept: they may outlive the application.
    static QHash<QString, QImage> images;
    auto found = images.constFind(path);
    if (found == images.constEnd())
        found = images.insert(path, readPicture(path));
    return QPixmap::fromImage(*found);
}

void loadPictures(QWidget *window)
{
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

// ---- Pictures baked when the program is built -------------------------------

// Start-up trick: the pictures shown at start are pixels baked into the
// program (assets/draw/bakepictures.cpp), so no image file is decoded and no
// image plug-in loaded: decoding them costs 9.5 % more instructions at
// start, about 9 ms (README, "Performance").
QImage bakedPicture(const QString &path)
{
    for (int i = 0; i < bakedPictureCount; ++i) {
        const BakedPicture &baked = bakedPictures[i];
        if (QStringView(baked.path) == path)
            return QImage(reinterpret_cast<const uchar *>(baked.pixels), baked.width, baked.height,
                          baked.opaque ? QImage::Format_RGB32
                                       : QImage::Format_ARGB32_Premultiplied);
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
