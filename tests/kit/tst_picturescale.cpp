// The windows' pictures at the scale they run at: pixel for pixel the
// picture drawn for that scale, the normal one at 100 % and the one of twice
// the pixels above it (brought down to the screen's pixels at 150 %), never
// the normal one enlarged (which blurs its edges into colours of neither
// side).
#include "support/program.h"

#include <QApplication>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

using namespace testing;

namespace
{

// Whether `picture` appears in `shown` unchanged somewhere, comparing only
// the pixels that are its own: the opaque ones, but for `clear`.
bool showsPixelForPixel(const QImage &shown, const QImage &picture, QRgb clear)
{
    const QImage s = shown.convertToFormat(QImage::Format_ARGB32);
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
    QList<QPoint> own;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            if (const QRgb c = p.pixel(x, y); qAlpha(c) == 255 && c != clear)
                own.append({x, y});
    for (int oy = 0; oy + p.height() <= s.height(); ++oy)
        for (int ox = 0; ox + p.width() <= s.width(); ++ox)
            if (std::all_of(own.cbegin(), own.cend(), [&](QPoint at) {
                    return s.pixel(at.x() + ox, at.y() + oy) == p.pixel(at);
                }))
                return true;
    return false;
}

// How many of the shown pixels have a colour the picture does not have.
int foreignColours(const QImage &shown, const QImage &picture)
{
    QSet<QRgb> colours;
    const QImage p = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x)
            colours.insert(p.pixel(x, y));
    const QImage s = shown.convertToFormat(QImage::Format_RGB32);
    int foreign = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            foreign += colours.contains(s.pixel(x, y)) ? 0 : 1;
    return foreign;
}

} // namespace

class TestPictureScale : public QObject
{
    Q_OBJECT

private slots:
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    void picturesArePixelForPixel_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QRect>("part"); // of the picture, in its own pixels at 100 %
        QTest::addColumn<QRgb>("clear");
        const QRgb none = 0;
        const QRect whole;
        QTest::newRow("main background") << "Form1"
                                         << "Image1"
                                         << ":/assets/background.jpg" << whole << none;
        QTest::newRow("main button") << "Form1"
                                     << "BitBtn1"
                                     << ":/assets/button.png" << whole << none;
        QTest::newRow("tool bar, help")
            << "Form1"
            << "ToolButton6"
            << ":/assets/imagelist1.png" << QRect(80, 0, 16, 16) << none;
        QTest::newRow("wizard background") << "Form2"
                                           << "Image1"
                                           << ":/assets/background.jpg" << whole << none;
        QTest::newRow("wizard question mark")
            << "Form2"
            << "Image2"
            << ":/assets/question.bmp" << whole << qRgb(255, 255, 255);
        QTest::newRow("about") << "Form3"
                               << "Image1"
                               << ":/assets/about.jpg" << whole << none;
        QTest::newRow("help, medium") << "Form4"
                                      << "Image1"
                                      << ":/assets/help1.bmp" << whole << none;
        QTest::newRow("help, menu") << "Form4"
                                    << "Image2"
                                    << ":/assets/help2.bmp" << whole << none;
    }

    void picturesArePixelForPixel()
    {
        QFETCH(QString, window);
        QFETCH(QString, widget);
        QFETCH(QString, path);
        QFETCH(QRect, part);
        QFETCH(QRgb, clear);
        QWidget *top = programWindow(window);
        auto *shown = top->findChild<QWidget *>(widget);
        QVERIFY(shown);
        top->show();
        QVERIFY(waitActive(top));
        for (QWidget *w = shown; w != top; w = w->parentWidget())
            if (auto *pages = qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
                pages->setCurrentWidget(w);

        // Above 100 % the picture of twice the pixels; between 100 % and
        // 200 %, brought down to the screen's pixels once, not on each paint.
        const qreal scale = top->devicePixelRatio();
        QString drawn = path;
        if (scale > 1)
            drawn.insert(drawn.lastIndexOf(u'.'), QLatin1String("@2x"));
        QImage picture(drawn);
        QVERIFY2(!picture.isNull(), qPrintable(drawn));
        const int k = scale > 1 ? 2 : 1;
        if (!part.isNull())
            picture = picture.copy(QRect(part.topLeft() * k, part.size() * k));
        if (scale != k)
            picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          .scaled((QSizeF(picture.size()) * scale / k).toSize(),
                                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage grabbed = shown->grab().toImage();
        // A picture larger than its label is cut at the label's edges.
        picture = picture.copy(0, 0, std::min(picture.width(), grabbed.width()),
                               std::min(picture.height(), grabbed.height()));
        QVERIFY2(showsPixelForPixel(grabbed, picture, clear),
                 qPrintable(QStringLiteral("%1 at %2 %: %3 x %4 pixels not shown pixel for "
                                           "pixel; %5 pixels of colours the picture lacks")
                                .arg(widget)
                                .arg(100 * scale)
                                .arg(picture.width())
                                .arg(picture.height())
                                .arg(foreignColours(grabbed.copy(QRect(QPoint(), picture.size())),
                                                    picture))));
    }

    // The window icon the desktop is handed: above 100 % the one drawn at
    // twice the pixels as well, for title bars and switchers that show it
    // larger; at 100 % the normal one alone.
    void windowIconHasTheScalesPixels()
    {
        QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        const QList<QSize> expected = qApp->devicePixelRatio() > 1
                                          ? QList<QSize>{QSize(48, 48), QSize(96, 96)}
                                          : QList<QSize>{QSize(48, 48)};
        QCOMPARE(sizes, expected);
        if (qApp->devicePixelRatio() > 1) {
            // The drawn picture itself, given to the desktop as 96 pixels.
            QImage drawn(QStringLiteral(":/assets/vendaro2@2x.png"));
            drawn.setDevicePixelRatio(1);
            const QImage large = QApplication::windowIcon().pixmap(QSize(96, 96)).toImage();
            QCOMPARE(large.convertToFormat(QImage::Format_ARGB32),
                     drawn.convertToFormat(QImage::Format_ARGB32));
        }
    }
};

QTEST_MAIN(TestPictureScale)
#include "tst_picturescale.moc"
