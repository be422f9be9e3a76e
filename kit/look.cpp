#include "kit/look.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QTabBar>
#include <cmath>
#include <qdrawutil.h>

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
// Wine's Courier has its pixels for 13-pixel lines only: at a larger scale
// its letters stay that small in larger cells. There the editor takes DejaVu
// Sans Mono, which of the monospace faces at hand alone has every letter of
// the code page with every mark inside its line at 125 to 200 % (its cell
// 7.8 pixels at 100 %, its line 15).
constexpr char ScaledEditorFace[] = "DejaVu Sans Mono";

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
    // Beyond 100 % (and under Wine, which has no Lucida Console) the
    // substitute must scale and have every letter: DejaVu Sans Mono first.
    QStringList monospace{QStringLiteral("Oxygen Mono"), QStringLiteral("DejaVu Sans Mono"),
                          QStringLiteral("Liberation Mono"), QStringLiteral("Noto Sans Mono"),
                          QStringLiteral("Monospace")};
    if (qGuiApp->devicePixelRatio() != 1.0)
        monospace.move(1, 0);
    QFont::insertSubstitutions(QStringLiteral("Lucida Console"), monospace);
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
        font.setFamily(qGuiApp->devicePixelRatio() == 1.0 ? g_editorFace
                                                          : QString::fromLatin1(ScaledEditorFace));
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
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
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

// ---- The program's style -----------------------------------------------------------

namespace
{

// Start-up trick: the style's standard icons are made when first drawn.
// Made at once, the menu bar's overflow icon loads every image plug-in:
// 3.1 % more instructions at start, about 7 ms (README, "Performance").
// A standard icon the application's style makes only when it is first
// drawn. The menu bar asks for the icon of its overflow button as it is
// built, without a style option; making it at once would load every image
// plug-in, only to learn the format of a picture that the main window's short
// menu bar never shows.
class IconOnFirstUse : public QIconEngine
{
public:
    explicit IconOnFirstUse(QStyle::StandardPixmap which) : m_which(which) {}
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine *clone() const override { return new IconOnFirstUse(*this); }
    QString key() const override { return QStringLiteral("IconOnFirstUse"); }

private:
    const QIcon &icon()
    {
        if (m_icon.isNull()) {
            // With an option the style makes the icon itself (see below).
            QStyleOption option;
            option.direction = QGuiApplication::layoutDirection();
            m_icon = QApplication::style()->standardIcon(m_which, &option);
        }
        return m_icon;
    }

    QStyle::StandardPixmap m_which;
    QIcon m_icon;
};

class ProgramStyle : public QProxyStyle
{
public:
    // A group box as Windows draws it: the caption on the frame's top line,
    // which runs behind the caption's middle and stops short of it on either
    // side; the caption is as high as a line of the font (13 pixels for
    // Tahoma 8 pt), with its baseline one em below the top.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl part,
                         const QWidget *widget) const override
    {
        const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox))
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QFontMetrics &metrics = box->fontMetrics;
        const int em = widget ? std::max(widget->font().pixelSize(), 0) : 0;
        const int captionHeight = (em > 0 ? em : metrics.ascent()) + 2;
        const QRect frame = box->rect.adjusted(0, captionHeight / 2, 0, 0);
        switch (part) {
        case SC_GroupBoxFrame:
            return frame;
        case SC_GroupBoxContents:
            return box->rect.adjusted(2, captionHeight, -2, -2);
        case SC_GroupBoxLabel: {
            if (box->text.isEmpty())
                return QRect();
            const int baseline = em > 0 ? em : metrics.ascent();
            return QRect(box->rect.left() + CaptionLeft,
                         box->rect.top() + baseline - metrics.ascent(),
                         metrics.horizontalAdvance(box->text), metrics.height());
        }
        default:
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
        if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect label = subControlRect(control, box, SC_GroupBoxLabel, widget);
        if (box->subControls & SC_GroupBoxFrame) {
            // The etched line of Windows' group box (the base style's frame
            // keeps its own distance from the top).
            painter->save();
            QRegion clip(box->rect);
            if (!label.isEmpty())
                clip -= label.adjusted(-CaptionGap, 0, CaptionGap, 0);
            painter->setClipRegion(clip);
            qDrawShadeRect(painter, subControlRect(control, box, SC_GroupBoxFrame, widget),
                           box->palette, true, 1);
            painter->restore();
        }
        if ((box->subControls & SC_GroupBoxLabel) && !label.isEmpty()) {
            int alignment = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic;
            if (!proxy()->styleHint(SH_UnderlineShortcut, box, widget))
                alignment |= Qt::TextHideMnemonic;
            proxy()->drawItemText(painter, label, alignment, box->palette,
                                  box->state & State_Enabled, box->text, QPalette::WindowText);
        }
    }

    // The pages of a tabbed window where Windows' page control puts them: 4
    // pixels in from its sides and its bottom, 24 below its top.
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        const auto *tabs = qstyleoption_cast<const QStyleOptionTabWidgetFrame *>(option);
        if (element == SE_TabWidgetTabContents && tabs && tabs->shape == QTabBar::RoundedNorth)
            return option->rect.adjusted(PageSide, PageTop, -PageSide, -PageSide);
        return QProxyStyle::subElementRect(element, option, widget);
    }

    // The focus as Windows shows it once the keyboard has moved it: a dotted
    // frame round a button's text, a tab's or a radio item's, here in the
    // colour of that text, and a text field's frame in the colour of its
    // text (the editor draws its own, main/textfields.cpp). (The base
    // style's faint blue frames read at about 2:1.)
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        const bool keyboardFocus =
            (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
        if (element == PE_FrameFocusRect) {
            if (option->state & State_KeyboardFocusChange)
                drawFocusFrame(painter, option->rect, focusColour(option, widget), true);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element == PE_PanelLineEdit && keyboardFocus)
            drawFocusFrame(painter, option->rect, option->palette.color(QPalette::Text), false);
    }

    // The base style draws no focus frame on push buttons and tabs.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        const bool keyboardFocus =
            (option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange);
        if (!keyboardFocus)
            return;
        if (element == CE_PushButton)
            drawFocusFrame(painter, subElementRect(SE_PushButtonFocusRect, option, widget),
                           option->palette.color(QPalette::ButtonText), true);
        else if (element == CE_TabBarTabLabel)
            drawFocusFrame(painter, option->rect.adjusted(3, 3, -3, -2),
                           option->palette.color(QPalette::WindowText), true);
    }

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton && !option)
            return QIcon(new IconOnFirstUse(which));
        return QProxyStyle::standardIcon(which, option, widget);
    }

private:
    static QColor focusColour(const QStyleOption *option, const QWidget *widget)
    {
        if (widget)
            return widget->palette().color(widget->foregroundRole());
        return option->palette.color(QPalette::WindowText);
    }
    static void drawFocusFrame(QPainter *painter, const QRect &rect, const QColor &colour,
                               bool dotted)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(colour, 1);
        if (dotted)
            pen.setDashPattern({1, 1});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    static constexpr int CaptionLeft = 8; // where the caption starts
    static constexpr int CaptionGap = 2;  // the frame's line stops short of it
    static constexpr int PageSide = 4;    // a page's distance from the sides
    static constexpr int PageTop = 24;    // and from the page control's top
};

} // namespace

QStyle *newProgramStyle()
{
    return new ProgramStyle;
}

} // namespace vendaro
