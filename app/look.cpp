#include "app/look.h"

#include "app/language.h"
#include "app/pictures.h"
#include "app/textfields.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <cmath>

namespace vendaro
{

namespace
{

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
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton && !option)
            return QIcon(new IconOnFirstUse(which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

void prepareApplication()
{
    QApplication::setStyle(new ProgramStyle);
    QApplication::setApplicationName(QStringLiteral("vendaro2"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.1.32"));
    // The desktop's task bar and switcher find the program's name and icon
    // in its desktop entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tatra.vendaro2"));
    installSlovak();
    QApplication::setWindowIcon(QIcon(picture(QStringLiteral(":/assets/vendaro2.png"))));
    // The main window decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
    // A window made before its first display, as a file dialog is to be
    // given its owner, does not make its sibling controls native windows.
    QApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    installApplicationFonts();
}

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
