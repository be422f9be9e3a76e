#include "app/startup.h"

#include "app/appshell.h"
#include "app/bakedpictures.h"
#include "app/language.h"
#include "app/pictures.h"
#include "cli/commandline.h"
#include "help/about.h"
#include "help/help.h"
#include "main/documentfile.h"
#include "main/main.h"
#include "wizard/Unit2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIconEngine>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStringView>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <qdrawutil.h>

#include <cstdlib>

namespace vendaro
{

namespace
{

// ---- The style's standard icons, made when first drawn ---------------------------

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

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton && !option)
            return QIcon(new IconOnFirstUse(which));
        return QProxyStyle::standardIcon(which, option, widget);
    }

private:
    static constexpr int CaptionLeft = 8; // where the caption starts
    static constexpr int CaptionGap = 2;  // the frame's line stops short of it
    static constexpr int PageSide = 4;    // a page's distance from the sides
    static constexpr int PageTop = 24;    // and from the page control's top
};

// ---- The steps of the start ------------------------------------------------------

// The application's style, name and icon, its language and fonts; the end
// of the program is left to the main window.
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

// The files named on the command line; main() has answered "--help",
// "--version" and the jobs without windows before the program started.
QStringList filesOnCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("súbor"),
                                 QStringLiteral("Súbor autorun.inf, ktorý sa otvorí."),
                                 QStringLiteral("[súbor]"));
    parser.addOptions(programOptions());
    if (!parser.parse(arguments)) {
        consoleStreams().printErr(QStringLiteral("vendaro2: %1\n").arg(commandLineError(parser)));
        std::exit(1);
    }
    return parser.positionalArguments();
}

// Opens a file named on the command line as Open would. The system passes a
// name on as bytes; one that is no text in the system's encoding reaches the
// program with U+FFFD in the place of what could not be read, and its file
// cannot be found by it: that is said rather than "No such file".
void openNamedFile(const QString &file)
{
    if (file.contains(QChar::ReplacementCharacter) && !QFileInfo::exists(file))
        throw FileError(cannotOpenText(
            file, QStringLiteral("Its name cannot be read in the system's encoding")));
    Form1->openDocument(file);
}

// The program holds one document: of several files named, the first opens
// and the user is told about the rest.
QString onlyOneFileText(const QStringList &files)
{
    const QString first = QDir::toNativeSeparators(QFileInfo(files.value(1)).absoluteFilePath());
    return files.size() == 2
               ? QStringLiteral("Only one file is opened at a time; \"%1\" was not opened")
                     .arg(first)
               : QStringLiteral(
                     "Only one file is opened at a time; \"%1\" and %2 more were not opened")
                     .arg(first)
                     .arg(files.size() - 2);
}

} // namespace

void startProgram(const QStringList &arguments, const StartStepDone &stepDone)
{
    const auto done = [&stepDone](const char *step) {
        if (stepDone)
            stepDone(step);
    };
    // Once for the application: tests start the program again and again.
    static QPointer<QCoreApplication> prepared;
    if (prepared != QCoreApplication::instance()) {
        prepareApplication();
        prepared = QCoreApplication::instance();
    }
    done("style, language, icon and fonts");
    const QStringList files = arguments.isEmpty() ? QStringList() : filesOnCommandLine(arguments);

    Form1 = new TForm1;
    setMainWindow(Form1);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
    done("four windows");

    showWindow(Form1);
    done("main window shown");
    if (!files.isEmpty()) {
        // Once the window is up, so that a failure shows over it.
        QTimer::singleShot(0, Form1, [files] {
            runCommand([&files] { openNamedFile(files.front()); });
            if (files.size() > 1)
                showErrorBox(onlyOneFileText(files));
        });
    }
}

void endProgram()
{
    delete std::exchange(Form4, nullptr);
    delete std::exchange(Form3, nullptr);
    delete std::exchange(Form2, nullptr);
    delete std::exchange(Form1, nullptr);
}

// ---- Pictures baked when the program is built -------------------------------------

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

// ---- Windows finished when first polished -------------------------------------------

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

// ---- The editor's font, taken when first shown ----------------------------------------

namespace
{

class EditorFontAtDisplay : public QObject
{
public:
    explicit EditorFontAtDisplay(QPlainTextEdit *editor) : QObject(editor), m_editor(editor)
    {
        editor->installEventFilter(this);
        connect(editor->document(), &QTextDocument::contentsChange, this,
                &EditorFontAtDisplay::applyPendingFont);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_editor)
            return false;
        if (event->type() == QEvent::Show) {
            m_shown = true;
            applyPendingFont();
        } else if (event->type() == QEvent::FontChange && !m_shown &&
                   m_editor->document()->isEmpty()) {
            // The editor's own part of a font change; its document waits.
            m_fontPending = true;
            m_editor->update();
            m_editor->updateGeometry();
            return true;
        }
        return false;
    }

private:
    void applyPendingFont()
    {
        if (std::exchange(m_fontPending, false))
            m_editor->document()->setDefaultFont(m_editor->font());
    }

    QPlainTextEdit *m_editor;
    bool m_shown = false;       // shown at least once
    bool m_fontPending = false; // the document does not have the font yet
};

} // namespace

void deferEditorFont(QPlainTextEdit *editor)
{
    new EditorFontAtDisplay(editor);
}

// ---- File dialogs, made when first used ------------------------------------------------

namespace
{

// The sizes and dates of the file dialog's list in Slovak: Qt's file model
// gives them in the system's language, whatever the program's, and counts
// bytes with one plural ("70 bajty") where Slovak has three. A proxy of our
// own is the one place to change what Qt's file dialog shows.
class SlovakFileDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        const int column = index.column();
        if (role != Qt::DisplayRole || !files || (column != 1 && column != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
        if (column == 3)
            return slovak.toString(files->lastModified(source), QLocale::ShortFormat);
        if (info.isDir())
            return QIdentityProxyModel::data(index, role);
        const qint64 bytes = files->size(source);
        if (bytes >= 1024)
            return slovak.formattedDataSize(bytes);
        // 1 bajt, 2 to 4 bajty, 0 and 5 or more bajtov.
        const char16_t *unit = bytes == 1                 ? u"bajt"
                               : bytes >= 2 && bytes <= 4 ? u"bajty"
                                                          : u"bajtov";
        return QString::number(bytes) + u' ' + QString::fromUtf16(unit);
    }
};

} // namespace

QFileDialog *fileDialogAtFirstUse(QFileDialog *&dialog, QWidget *owner,
                                  const std::function<void(QFileDialog *)> &setUp)
{
    if (!dialog) {
        dialog = new QFileDialog(owner);
#ifndef Q_OS_WIN
        // (Windows' own dialog speaks the system's language.)
        dialog->setProxyModel(new SlovakFileDetails(dialog));
#endif
        setUp(dialog);
    }
    return dialog;
}

} // namespace vendaro
