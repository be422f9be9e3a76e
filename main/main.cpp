#include "main/main.h"

#include "kit/accessibility.h"
#include "kit/clicklabel.h"
#include "kit/commands.h"
#include "kit/filedialogs.h"
#include "kit/look.h"
#include "kit/pictures.h"
#include "kit/windowing.h"
#include "main/documentfile.h"
#include "main/documenttext.h"
#include "main/textfields.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QCompleter>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

using namespace vendaro;

TForm1 *Form1 = nullptr;

namespace vendaro
{
DocumentState documentState;
}

namespace
{

TForm1::DialogRunner g_dialogRunner;

// One entry: the display text and the file's name in every case. Windows'
// dialog and Qt's own match names in any case; GTK's file chooser and the
// desktop portal match a pattern case by case, so there each letter names
// both of its cases. The dialogs show the display text only.
#ifdef Q_OS_WIN
const QString AutorunFilter = QStringLiteral("autorun súbor (autorun.inf)");
#else
const QString AutorunFilter =
    QStringLiteral("autorun súbor ([aA][uU][tT][oO][rR][uU][nN].[iI][nN][fF])");
#endif

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setupUi(this);
    loadPictures(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Separators carry their names too.
    int separator = 0;
    for (QMenu *menu : {Sbor1, Pomoc1})
        for (QAction *action : menu->actions())
            if (action->isSeparator())
                action->setObjectName(QStringLiteral("N%1").arg(++separator));
    nameMakerSiteMenu();

    // The window's and the editor's own colours, and on them their own dark
    // text: the desktop's text colour may be a light one (dark or
    // high-contrast palettes). The menu bar draws on the window's colour.
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(184, 216, 224));
    windowPalette.setColor(QPalette::WindowText, Qt::black);
    setPalette(windowPalette);
    QPalette menuPalette = MainMenu1->palette();
    menuPalette.setColor(QPalette::ButtonText, Qt::black);
    MainMenu1->setPalette(menuPalette);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, QColor(119, 173, 195));
    memoPalette.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(memoPalette);
    Memo1->setFrameShape(QFrame::StyledPanel);
    Memo1->setAccessibleName(QStringLiteral("Text súboru autorun.inf"));
    markAsDecorative(Image1);
    ToolBar1->setAccessibleName(QStringLiteral("Panel úprav"));

    // Tool bar pictures: one strip of six 16 x 16 images, and above 100 %
    // the same strip at the screen's pixels, cut in those pixels. The buttons
    // show pictures only: each follows its action's enabled state and runs
    // it, but takes neither its text nor its tooltip.
    const QString stripPath = QStringLiteral(":/assets/imagelist1.png");
    const QPixmap strip = picture(stripPath);
    const qreal ratio = devicePixelRatio();
    const QPixmap large = ratio > 1 ? picture(stripPath, ratio) : QPixmap();
    for (int i = 0; i < 6; ++i) {
        QIcon icon(strip.copy(i * 16, 0, 16, 16));
        if (!large.isNull() && large.devicePixelRatio() > 1) {
            const int cell = large.width() / 6;
            QPixmap cut = large.copy(i * cell, 0, cell, large.height());
            cut.setDevicePixelRatio(large.devicePixelRatio());
            icon.addPixmap(cut);
        }
        ImageList1.append(icon);
    }
    ActionList1 = new EditActions(
        {EditCut1, EditCopy1, EditPaste1, EditSelectAll1, EditUndo1, EditDelete1}, this);
    const QList<QAction *> editActions = {EditCut1, EditCopy1, EditPaste1, EditUndo1, EditDelete1};
    const QList<QToolButton *> editButtons = {ToolButton1, ToolButton2, ToolButton3, ToolButton4,
                                              ToolButton5};
    for (int i = 0; i < editActions.size(); ++i) {
        QAction *action = editActions[i];
        QToolButton *button = editButtons[i];
        action->setIcon(ImageList1.value(i));
        button->setIcon(action->icon());
        button->setAccessibleName(QString(action->text()).remove(u'&'));
        button->setEnabled(action->isEnabled());
        connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
    }
    ToolButton6->setIcon(ImageList1.value(5));
    ToolButton6->setText(QStringLiteral("Pomoc"));
    // The edit actions' shortcuts work while this window is active.
    for (QAction *action : editActions + QList<QAction *>{EditSelectAll1})
        addAction(action);

    // Menu commands; their shortcuts work from every program window while
    // this one takes input.
    connectCommand(Nov1, &QAction::triggered, this, &TForm1::Nov1Click);
    connectCommand(Otvori1, &QAction::triggered, this, &TForm1::Otvori1Click);
    connectCommand(Uloi1, &QAction::triggered, this, &TForm1::Uloi1Click);
    connectCommand(Koniec1, &QAction::triggered, this, &TForm1::Koniec1Click);
    connectCommand(Pomoc2, &QAction::triggered, this, &TForm1::Pomoc2Click);
    connectCommand(Domovskstrnka1, &QAction::triggered, this, &TForm1::Domovskstrnka1Click);
    connectCommand(MakerSite1, &QAction::triggered, this, &TForm1::MakerSite1Click);
    connectCommand(Oprograme1, &QAction::triggered, this, &TForm1::Oprograme1Click);
    connectCommand(BitBtn1, &QAbstractButton::clicked, this, &TForm1::BitBtn1Click);
    connectCommand(BitBtn4, &QAbstractButton::clicked, this, &TForm1::BitBtn4Click);
    connectCommand(BitBtn2, &QAbstractButton::clicked, this, &TForm1::BitBtn2Click);
    connectCommand(BitBtn3, &QAbstractButton::clicked, this, &TForm1::BitBtn3Click);
    connectCommand(ToolButton6, &QAbstractButton::clicked, this, &TForm1::ToolButton6Click);
    connectCommand(Image1, &ClickLabel::clicked, this, &TForm1::Image1Click);
    connect(Memo1, &CodePageMemo::keyDown, this, &TForm1::Memo1KeyDown);
    connect(Memo1, &CodePageMemo::mouseMove, this, &TForm1::Memo1MouseMove);

    prepareWindow(this);
    guardLineEdits(this);
    // A file dropped on the window opens as Open would open it.
    setAcceptDrops(true);
    setFixedSize(538, 380 + MainMenu1->sizeHint().height());
    BitBtn1->setFocus();
    FormCreate();
}

TForm1::~TForm1()
{
    // The controls go after this object's own part: the edit actions stop
    // following the focus first.
    delete std::exchange(ActionList1, nullptr);
}

void TForm1::FormCreate()
{
    documentState.needsFileName = true;
}

// ---- Document and views ---------------------------------------------------------

QByteArray TForm1::documentBytes() const
{
    return editorToDocument(Memo1->document()->toRawText());
}

void TForm1::setDocumentBytes(QByteArrayView bytes)
{
    Memo1->setPlainText(documentToEditor(bytes));
}

void TForm1::setView(MainView view)
{
    QWidget *focused = focusWidget();
    if (view == MainView::EditingView) {
        BitBtn1->hide();
        BitBtn4->hide();
        BitBtn2->show();
        BitBtn3->show();
        Memo1->show();
    } else {
        Memo1->hide();
        BitBtn1->show();
        BitBtn4->show();
        BitBtn2->hide();
        BitBtn3->hide();
    }
    // A control hidden while it had the focus leaves the window without a
    // focused control until the user clicks one or presses Tab: the window
    // keeps the focus itself, so that it is not handed to the next control
    // when the window system activates the window again.
    if (focused && !focused->isVisible())
        setFocus(Qt::OtherFocusReason);
}

MainView TForm1::view() const
{
    return Memo1->isVisibleTo(this) ? MainView::EditingView : MainView::StartView;
}

// ---- File commands --------------------------------------------------------------

void TForm1::setDialogRunner(DialogRunner runner)
{
    g_dialogRunner = std::move(runner);
}

QFileDialog *TForm1::openDialog()
{
    return fileDialogAtFirstUse(OpenDialog1, this, [this](QFileDialog *dialog) {
        dialog->setObjectName(QStringLiteral("OpenDialog1"));
        dialog->setWindowTitle(QStringLiteral("Otvoriť autorun.inf"));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::AnyFile); // the file need not exist
        dialog->setOption(QFileDialog::HideNameFilterDetails);
        dialog->setNameFilter(AutorunFilter);
        dialog->selectFile(m_openOffered);
    });
}

QFileDialog *TForm1::saveDialog()
{
    return fileDialogAtFirstUse(SaveDialog1, this, [](QFileDialog *dialog) {
        dialog->setObjectName(QStringLiteral("SaveDialog1"));
        dialog->setWindowTitle(QStringLiteral("Uložiť autorun.inf"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setOption(QFileDialog::HideNameFilterDetails);
        dialog->setNameFilter(AutorunFilter);
        dialog->setDefaultSuffix(QString());
    });
}

QString TForm1::runDialog(QFileDialog *dialog)
{
    const QString offered = dialog->selectedFiles().value(0);
    const QString chosen = g_dialogRunner ? g_dialogRunner(dialog) : showFileDialog(dialog);
    // A cancelled dialog leaves its file name as it was, whatever was typed.
    if (chosen.isEmpty())
        dialog->selectFile(offered);
    return chosen;
}

QString TForm1::showFileDialog(QFileDialog *dialog)
{
    // Its own size at its first display, afterwards the size the user gave
    // it; centred horizontally and a third of the way down the active
    // window's monitor.
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    if (QScreen *screen = activeProgramWindow()->screen()) {
        const QRect area = screen->availableGeometry();
        placeFrame(dialog, [area](QSize frame) {
            return QPoint(area.x() + (area.width() - frame.width()) / 2,
                          area.y() + std::max(0, (area.height() - frame.height()) / 3));
        });
    }
    const bool accepted = runModalDialog(dialog) == QDialog::Accepted;
    // The file name's completion list may still be asked to show once the
    // folder it lists has been read: it goes with the dialog. The field
    // takes it back when it has the focus again.
    if (auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        if (QCompleter *completer = field->completer()) {
            completer->popup()->hide();
            completer->setWidget(nullptr);
        }
    return accepted ? dialog->selectedFiles().value(0) : QString();
}

void TForm1::Otvori1Click()
{
    const QString path = runDialog(openDialog());
    if (path.isEmpty())
        return;
    openDocument(path);
}

void TForm1::openDocument(const QString &path)
{
    // Offered again by the next Open.
    if (OpenDialog1)
        OpenDialog1->selectFile(path);
    else
        m_openOffered = path;
    setBusyPointer();
    // The file is read whole before anything changes, so a failed Open
    // leaves the document, the view and the file name as they were.
    const QString text = documentToEditor(readDocumentFile(path));
    setView(MainView::EditingView);
    Memo1->setPlainText(text);
    documentState.currentFileName = path;
    setNormalPointer();
    documentState.needsFileName = false;
}

void TForm1::BitBtn4Click()
{
    Otvori1Click();
}

void TForm1::Save1Click()
{
    if (documentState.needsFileName) {
        SaveAs1Click();
        return;
    }
    setBusyPointer();
    // Until this Save succeeds, the next one asks for a name first, so that
    // a text the file would not take can go elsewhere.
    documentState.needsFileName = true;
    writeDocumentFile(documentState.currentFileName, documentBytes());
    documentState.needsFileName = false;
    setNormalPointer();
}

void TForm1::SaveAs1Click()
{
    saveDialog()->selectFile(QStringLiteral("Autorun.inf"));
    const QString path = runDialog(SaveDialog1);
    if (path.isEmpty())
        return;
    setBusyPointer();
    documentState.currentFileName = path;
    documentState.needsFileName = false;
    Save1Click();
    setNormalPointer();
}

void TForm1::BitBtn2Click()
{
    Save1Click();
}

void TForm1::Uloi1Click()
{
    BitBtn2Click();
}

void TForm1::Koniec1Click()
{
    close();
}

// ---- Tool bar -------------------------------------------------------------------

void TForm1::Image1Click()
{
    ToolBar1->hide();
    Memo1->move(16, 16);
}

void TForm1::Memo1MouseMove()
{
    ToolBar1->show();
    Memo1->move(16, 32);
}

void TForm1::Memo1KeyDown()
{
    ToolBar1->show();
    Memo1->move(16, 32);
}

// ---- Events ---------------------------------------------------------------------

bool TForm1::openMenuByAccessKey(const QKeyEvent *event)
{
    if (event->modifiers() != Qt::AltModifier || isBlocked(this) ||
        QApplication::activePopupWidget())
        return false;
    const QString key = QKeySequence(event->key()).toString().toLower();
    if (key.size() != 1)
        return false;
    for (QAction *menu : MainMenu1->actions()) {
        const QString title = menu->text();
        const qsizetype amp = title.indexOf(u'&');
        if (amp < 0 || amp + 1 >= title.size() || title.mid(amp + 1, 1).toLower() != key)
            continue;
        // The menu's command runs as if chosen here: this window becomes
        // the active one before the menu takes the keyboard.
        raise();
        activateWindow();
        QApplication::setActiveWindow(this);
        MainMenu1->setActiveAction(menu);
        return true;
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // The program ends with its main window, whatever else is open.
    QCoreApplication::quit();
}

// ---- Drag and drop --------------------------------------------------------------

namespace
{

// The one local file a drag carries, or "" when it carries anything else.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return QString();
    return urls.front().toLocalFile();
}

} // namespace

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    m_draggedFile = isBlocked(this) ? QString() : droppedFile(event->mimeData());
    if (!m_draggedFile.isEmpty())
        event->acceptProposedAction();
}

void TForm1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!isBlocked(this) && !m_draggedFile.isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TForm1::dragLeaveEvent(QDragLeaveEvent *)
{
    m_draggedFile.clear();
}

void TForm1::dropEvent(QDropEvent *event)
{
    // The file is the one the drag brought in: on X11 the drop's own data,
    // asked for again at the drop, can come back empty.
    const QString path = std::exchange(m_draggedFile, QString());
    if (isBlocked(this) || path.isEmpty())
        return;
    event->acceptProposedAction();
    // The drag's source waits until the drop is answered: open afterwards.
    QTimer::singleShot(0, this, [this, path] { runCommand([this, path] { openDocument(path); }); });
}
