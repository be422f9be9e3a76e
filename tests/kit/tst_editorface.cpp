// The editor's face at the user's scale: every letter of the code page in
// the one face, each with its marks inside its own line, drawn at the
// device's pixels. Measures the candidate faces and prints the table.
#include "kit/look.h"
#include "main/codepage.h"
#include "support/program.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>

using namespace vendaro;
using namespace testing;

namespace
{

QString codePageLetters()
{
    QString letters;
    for (int byte = 0x21; byte <= 0xff; ++byte) {
        const QString c = decodeCp1250(QByteArray(1, char(byte)));
        if (c.size() == 1 && c[0].isLetter())
            letters += c;
    }
    return letters;
}

struct Measure {
    QString missing; // letters the face lacks
    QString outside; // letters whose ink leaves their line
    double spacing;  // device pixels
    double advance;  // device pixels
};

// The face drawn as the editor draws it at `scale`: letters on the lines of
// the font's own spacing, on an image of the device's pixels.
Measure measure(QFont font, qreal scale)
{
    Measure m;
    const QRawFont raw = QRawFont::fromFont(font);
    const QFontMetricsF metrics(font);
    m.spacing = metrics.lineSpacing() * scale;
    m.advance = metrics.horizontalAdvance(u'M') * scale;
    const int line = qCeil(metrics.lineSpacing() * scale);
    QImage image(qCeil(4 * metrics.maxWidth() * scale), 3 * line, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    for (const QChar c : codePageLetters()) {
        if (!raw.supportsCharacter(c)) {
            m.missing += c;
            continue;
        }
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(metrics.maxWidth(), line / scale + metrics.ascent()), c);
        }
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (top < line || bottom >= line + qRound(m.spacing))
            m.outside += c;
    }
    return m;
}

} // namespace

class TestEditorFace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { initProgram(); }
    void cleanup() { cleanupProgram(); }

    void candidatesMeasured()
    {
        const qreal scale = qApp->devicePixelRatio();
        for (const QString &family :
             {QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"),
              QStringLiteral("Oxygen Mono"), QStringLiteral("Nimbus Mono PS"),
              QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono")}) {
            QFont font(family);
            font.setPixelSize(13);
            font = windowFont(font);
            const QString face = QFontInfo(font).family();
            if (family != QLatin1String("Lucida Console") &&
                face.compare(family, Qt::CaseInsensitive) != 0)
                continue; // not installed
            const Measure m = measure(font, scale);
            qInfo("%d %%: %s (%s): line %.1f px, cell %.1f px, missing %lld letters%s, outside "
                  "the line %lld%s",
                  qRound(scale * 100), qPrintable(family), qPrintable(face), m.spacing, m.advance,
                  qlonglong(m.missing.size()),
                  m.missing.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + m.missing + u')'),
                  qlonglong(m.outside.size()),
                  m.outside.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + m.outside + u')'));
        }
    }

    // The editor's own face grows with the scale: its line is 13 pixels
    // times the scale (within one pixel), and it has every letter, each
    // inside its line.
    void editorFaceGrowsWithTheScale()
    {
        const qreal scale = qApp->devicePixelRatio();
        const QFont font = Form1->Memo1->font();
        const Measure m = measure(font, scale);
        qInfo("editor at %d %%: %s, line %.1f px, cell %.1f px", qRound(scale * 100),
              qPrintable(QFontInfo(font).family()), m.spacing, m.advance);
        QVERIFY2(m.missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + m.missing));
        QVERIFY2(m.outside.isEmpty(), qPrintable(QStringLiteral("outside the line: ") + m.outside));
        // The letters themselves grow: a capital is at least 0.6 of the line.
        QImage image(qCeil(40 * scale), qCeil(40 * scale), QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(4, 4 + QFontMetricsF(font).ascent()), QStringLiteral("H"));
        }
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        const int capital = bottom - top + 1;
        qInfo("capital H: %d device pixels", capital);
        QVERIFY2(capital >= 0.6 * 13 * scale,
                 qPrintable(QStringLiteral("capital %1 px at %2 %").arg(capital).arg(scale * 100)));
    }
};

QTEST_MAIN(TestEditorFace)
#include "tst_editorface.moc"
