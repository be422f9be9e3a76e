#include "app/look.h"

#include "app/textfields.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace vendaro
{

namespace
{

// Where the packages of the common systems put the Tahoma of Wine's fonts,
// for systems whose font configuration does not list it (Debian, Ubuntu,
// Arch and openSUSE keep it in Wine's own folder; WineHQ's builds under
// /opt).
const char *const TahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
    "/usr/share/fonts/truetype/wine/tahoma.ttf",
    "/usr/share/fonts/wine-tahoma-fonts/tahoma.ttf",
    "/opt/wine-stable/share/wine/fonts/tahoma.ttf",
    "/opt/wine-devel/share/wine/fonts/tahoma.ttf",
    "/opt/wine-staging/share/wine/fonts/tahoma.ttf",
};

// Tahoma Bold is about a fifth wider than the regular face; a bold drawn by
// thickening the regular face is stretched to the same width.
constexpr int SyntheticBoldStretch = 118;
bool g_stretchBold = false;

} // namespace

void installApplicationFonts()
{
    const QString tahoma = QStringLiteral("Tahoma");
#ifndef Q_OS_WIN
    // Wine's Tahoma has the metrics the window layouts were drawn for. (Asking
    // the font database first whether Tahoma is installed would cost more
    // than adding the file.)
    for (const char *file : TahomaFiles) {
        const QString path = QString::fromLatin1(file);
        if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
            break;
    }
#endif
    // Substitutes serve only where a family is missing. Oxygen Mono has
    // Lucida Console's line height and width (13 and 8 pixels at 10 points),
    // so the editor shows as many lines as it was drawn for.
    QFont::insertSubstitutions(tahoma,
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    QFont::insertSubstitutions(QStringLiteral("Lucida Console"),
                               {QStringLiteral("Oxygen Mono"), QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono"),
                                QStringLiteral("Monospace")});
    QFont font(tahoma);
    font.setPixelSize(11);
    QApplication::setFont(font);
    // Wine's Tahoma Bold draws small sizes thin and spaced out, so it is not
    // installed and bold text is the regular face thickened.
    QFont bold = font;
    bold.setBold(true);
    const QFontInfo boldInfo(bold);
    // (The face's own style name tells: a thickened one keeps "Regular".)
    g_stretchBold = boldInfo.family() == tahoma && !boldInfo.styleName().contains(u"Bold");
}

QFont windowFont(QFont font)
{
    if (font.pixelSize() <= 0 && font.pointSizeF() > 0)
        font.setPixelSize(int(std::lround(font.pointSizeF() * 96.0 / 72.0)));
    if (g_stretchBold && font.bold() && font.stretch() == QFont::AnyStretch &&
        font.family().compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) == 0)
        font.setStretch(SyntheticBoldStretch);
    return font;
}

void prepareWindow(QWidget *window)
{
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : widgets) {
        if (w->testAttribute(Qt::WA_SetFont)) {
            const QFont font = windowFont(w->font());
            if (font != w->font())
                w->setFont(font);
        }
        if (auto *button = qobject_cast<QPushButton *>(w)) {
            button->setAutoDefault(true);
            button->setDefault(false);
        }
    }
    guardLineEdits(window);
}

void fitLabelToText(QLabel *label)
{
    // On Windows a label's ascent includes the room for accents over
    // capitals (Š, Č, Ž); here the font may end its ascent below them. The
    // text then starts lower by the difference, so the baseline sits where
    // Windows puts it and no accent is cut off.
    const QFontMetrics metrics(label->font());
    const int accentTop = -metrics.tightBoundingRect(QStringLiteral("ŠČŤŽĽÁÉÍÓÚÝ")).top();
    label->setContentsMargins(0, std::max(0, accentTop - metrics.ascent()), 0, 0);
    label->setWordWrap(false);
    label->adjustSize();
}

} // namespace vendaro
