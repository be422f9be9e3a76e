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

// Where the packages of the common systems put Wine's fonts, for systems
// whose font configuration does not list them (Debian, Ubuntu, Arch and
// openSUSE keep them in Wine's own folder; WineHQ's builds under /opt).
const char *const WineFontFolders[] = {
    "/usr/share/wine/fonts/",
    "/usr/share/fonts/truetype/wine/",
    "/usr/share/fonts/wine-tahoma-fonts/",
    "/opt/wine-stable/share/wine/fonts/",
    "/opt/wine-devel/share/wine/fonts/",
    "/opt/wine-staging/share/wine/fonts/",
};

// Lucida Console at 10 points (13 pixels) beyond Windows: Wine's
// Courier, drawn for 13-pixel lines and 8-pixel cells, with every letter of
// the Central European code page in the one face and every accent inside
// its line. The other sizes take the substitutes below.
constexpr int EditorPixelSize = 13;
QString g_editorFace;

// Tahoma Bold is about a fifth wider than the regular face at the sizes of
// captions (hinting rounds each letter up) and about an eighth at the sizes
// of titles; a bold drawn by thickening the regular face is stretched to the
// same width. (Wine's own Tahoma Bold draws no heavier than the regular
// face, at any size, so it is not installed.)
constexpr int SyntheticBoldStretch = 118;
constexpr int LargestCaption = 15; // pixels
constexpr int SyntheticTitleStretch = 112;
bool g_stretchBold = false;

} // namespace

void installApplicationFonts()
{
    const QString tahoma = QStringLiteral("Tahoma");
#ifndef Q_OS_WIN
    // Wine's Tahoma has the metrics the window layouts were drawn for. (Asking
    // the font database first whether Tahoma is installed would cost more
    // than adding the file.)
    for (const char *folder : WineFontFolders) {
        const QString path = QString::fromLatin1(folder);
        if (!QFile::exists(path + QStringLiteral("tahoma.ttf")) ||
            QFontDatabase::addApplicationFont(path + QStringLiteral("tahoma.ttf")) < 0)
            continue;
        const int courier = QFontDatabase::addApplicationFont(path + QStringLiteral("courier.ttf"));
        g_editorFace =
            courier < 0 ? QString() : QFontDatabase::applicationFontFamilies(courier).value(0);
        break;
    }
#endif
    // Substitutes serve only where a family is missing. Oxygen Mono has
    // Lucida Console's line height and width (13 and 8 pixels at 10 points)
    // but no Ž, which is why the editor takes Wine's Courier first.
    QFont::insertSubstitutions(tahoma,
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    QFont::insertSubstitutions(QStringLiteral("Lucida Console"),
                               {QStringLiteral("Oxygen Mono"), QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono"),
                                QStringLiteral("Monospace")});
    QFont font(tahoma);
    font.setPixelSize(11);
    QApplication::setFont(font);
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
        font.setStretch(font.pixelSize() > LargestCaption ? SyntheticTitleStretch
                                                          : SyntheticBoldStretch);
    if (!g_editorFace.isEmpty() && font.pixelSize() == EditorPixelSize &&
        font.family().compare(QStringLiteral("Lucida Console"), Qt::CaseInsensitive) == 0)
        font.setFamily(g_editorFace);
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
    // Windows puts a label's baseline its font's ascent below the label's
    // top, and Tahoma's ascent there is its whole em (the pixel height), with
    // room for the accents over capitals (Š, Č, Ž). Here the font may end its
    // ascent lower; the text then starts lower by the difference. Another
    // face gets the room its accents need.
    const QFont font = label->font();
    const QFontMetrics metrics(font);
    int ascent = font.pixelSize();
    if (font.family().compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) != 0 || ascent <= 0)
        ascent = -metrics.tightBoundingRect(QStringLiteral("ŠČŤŽĽÁÉÍÓÚÝ")).top();
    label->setContentsMargins(0, std::max(0, ascent - metrics.ascent()), 0, 0);
    label->setWordWrap(false);
    label->adjustSize();
}

} // namespace vendaro
