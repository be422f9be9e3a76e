// The pictures built into the program, read from its resources: sizes,
// bitmap depths, the transparent parts and the twelve images of the icon.
#include "kit/pictures.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QtEndian>
#include <QtTest>

namespace
{

QByteArray resource(const QString &name)
{
    QFile f(QStringLiteral(":/assets/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

class TestAssets : public QObject
{
    Q_OBJECT

private slots:
    void pictureSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("background") << "background.jpg" << QSize(538, 380) << false;
        QTest::newRow("button") << "button.png" << QSize(22, 22) << true;
        QTest::newRow("imagelist1") << "imagelist1.png" << QSize(96, 16) << true;
        QTest::newRow("question") << "question.bmp" << QSize(16, 16) << false;
        QTest::newRow("window icon") << "vendaro2.png" << QSize(48, 48) << true;
        QTest::newRow("about") << "about.jpg" << QSize(256, 256) << false;
        QTest::newRow("help1") << "help1.bmp" << QSize(347, 368) << false;
        QTest::newRow("help2") << "help2.bmp" << QSize(344, 213) << false;
        // The same pictures at twice the pixels, for larger scales.
        QTest::newRow("background@2x") << "background@2x.jpg" << QSize(1076, 760) << false;
        QTest::newRow("button@2x") << "button@2x.png" << QSize(44, 44) << true;
        QTest::newRow("imagelist1@2x") << "imagelist1@2x.png" << QSize(192, 32) << true;
        QTest::newRow("question@2x") << "question@2x.bmp" << QSize(32, 32) << false;
        QTest::newRow("about@2x") << "about@2x.jpg" << QSize(512, 512) << false;
        QTest::newRow("help1@2x") << "help1@2x.bmp" << QSize(694, 736) << false;
        QTest::newRow("help2@2x") << "help2@2x.bmp" << QSize(688, 426) << false;
        QTest::newRow("window icon@2x") << "vendaro2@2x.png" << QSize(96, 96) << true;
    }

    void pictureSizes()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        const QImage img(QStringLiteral(":/assets/") + name);
        QVERIFY2(!img.isNull(), qPrintable(name));
        QCOMPARE(img.size(), size);
        QCOMPARE(img.hasAlphaChannel(), alpha);
        if (name.endsWith(QLatin1String(".bmp"))) {
            const QByteArray b = resource(name);
            QCOMPARE(b.left(2), QByteArray("BM"));
            QCOMPARE(le16(b, 28), quint16(24)); // biBitCount
        }
    }

    // The windows show each picture as the file holds it: the background,
    // built into the program as pixels, and the others, read by the reader
    // their suffix names.
    void programShowsEachPicture_data() { pictureSizes_data(); }
    void programShowsEachPicture()
    {
        QFETCH(QString, name);
        const QString path = QStringLiteral(":/assets/") + name;
        const auto premultiplied = QImage::Format_ARGB32_Premultiplied;
        const QImage file = QImage(path).convertToFormat(premultiplied);
        QVERIFY(!file.isNull());
        QCOMPARE(vendaro::picture(path).toImage().convertToFormat(premultiplied), file);
    }

    // Above 100 % a picture is made at the screen's pixels from the one of
    // twice the pixels, and keeps its size on the screen; one without such a
    // picture is the normal one.
    void pictureForAScale_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<qreal>("shownRatio");
        QTest::newRow("100 %") << "background.jpg" << 1.0 << QSize(538, 380) << 1.0;
        QTest::newRow("125 %") << "background.jpg" << 1.25 << QSize(673, 475) << 1.25;
        QTest::newRow("150 %") << "imagelist1.png" << 1.5 << QSize(144, 24) << 1.5;
        QTest::newRow("200 %") << "question.bmp" << 2.0 << QSize(32, 32) << 2.0;
        QTest::newRow("300 %") << "button.png" << 3.0 << QSize(66, 66) << 3.0;
        QTest::newRow("window icon at twice") << "vendaro2.png" << 2.0 << QSize(96, 96) << 2.0;
        QTest::newRow("none at twice") << "mainicon.ico" << 2.0 << QSize(48, 48) << 1.0;
    }

    void pictureForAScale()
    {
        QFETCH(QString, name);
        QFETCH(qreal, ratio);
        QFETCH(QSize, pixels);
        QFETCH(qreal, shownRatio);
        const QPixmap shown = vendaro::picture(QStringLiteral(":/assets/") + name, ratio);
        QCOMPARE(shown.size(), pixels);
        QCOMPARE(shown.devicePixelRatio(), shownRatio);
    }

    void missingPictureIsNull()
    {
        QVERIFY(vendaro::picture(QStringLiteral(":/assets/missing.png")).isNull());
        QVERIFY(vendaro::picture(QStringLiteral(":/assets/missing")).isNull());
        QVERIFY(vendaro::picture(QStringLiteral(":/assets/missing.png"), 2).isNull());
    }

    // White corners and question mark on dark blue; white is the colour of
    // the bottom-left pixel, which the wizard takes as transparent.
    void questionMark()
    {
        const QImage img(QStringLiteral(":/assets/question.bmp"));
        for (const QPoint p : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15)})
            QCOMPARE(img.pixel(p), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(1, 1), qRgb(19, 59, 94));
        QCOMPARE(img.pixel(7, 13), qRgb(255, 255, 255)); // the dot
    }

    // The help button: opaque blue with the question mark left transparent.
    void helpButtonShowsThrough()
    {
        const QImage img = QImage(QStringLiteral(":/assets/imagelist1.png"))
                               .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(img.pixel(80 + 1, 1)), 255);
        QCOMPARE(img.pixel(80 + 1, 1), qRgb(19, 59, 94));
        QCOMPARE(qAlpha(img.pixel(80 + 7, 13)), 0);
        QCOMPARE(qAlpha(img.pixel(80 + 7, 10)), 0);
    }

    // 48, 32, 24 and 16 pixels, each in 16 colours, 256 colours and 32-bit.
    void iconImages()
    {
        const QByteArray b = resource(QStringLiteral("mainicon.ico"));
        QVERIFY(b.size() > 6);
        QCOMPARE(le16(b, 0), quint16(0));
        QCOMPARE(le16(b, 2), quint16(1));
        QCOMPARE(le16(b, 4), quint16(12));
        QSet<QPair<int, int>> seen;
        for (int i = 0; i < 12; ++i) {
            const qsizetype entry = 6 + 16 * i;
            const int size = quint8(b[entry]);
            const int bits = le16(b, entry + 6);
            const quint32 bytes = le32(b, entry + 8), offset = le32(b, entry + 12);
            QCOMPARE(quint8(b[entry + 1]), quint8(size));
            QCOMPARE(quint8(b[entry + 2]), quint8(bits == 4 ? 16 : 0));
            QVERIFY(qsizetype(offset) + qsizetype(bytes) <= b.size());
            seen.insert({size, bits});
            // BITMAPINFOHEADER with double height, then palette, XOR and AND rows
            QCOMPARE(le32(b, offset), quint32(40));
            QCOMPARE(le32(b, offset + 4), quint32(size));
            QCOMPARE(le32(b, offset + 8), quint32(2 * size));
            QCOMPARE(le16(b, offset + 14), quint16(bits));
            const quint32 palette = bits == 32 ? 0 : 4u << bits;
            const quint32 xorRows = ((size * bits + 31) / 32) * 4 * size;
            const quint32 andRows = ((size + 31) / 32) * 4 * size;
            QCOMPARE(bytes, 40 + palette + xorRows + andRows);
        }
        for (int size : {48, 32, 24, 16})
            for (int bits : {4, 8, 32})
                QVERIFY2(seen.contains({size, bits}),
                         qPrintable(QStringLiteral("%1 px, %2 bits").arg(size).arg(bits)));
        QCOMPARE(seen.size(), 12);
    }
};

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
