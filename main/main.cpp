#include "main/main.h"

#include "app/appshell.h"
#include "app/pictures.h"
#include "help/weblinks.h"
#include "main/documentfile.h"
#include "main/documenttext.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QTextCursor>

using namespace vendaro;

TForm1 *Form1 = nullptr;

namespace vendaro
{
DocumentState documentState;
}

namespace
{

TForm1::DialogRunner g_dialogRunner;

const QString AutorunFilter = QStringLiteral("autorun súbor (autorun.inf)");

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
    MakerSite1->setText(MakerSiteMenuText);

    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(184, 216, 224));
    setPalette(windowPalette);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, QColor(119, 173, 195));
    Memo1->setPalette(memoPalette);
    Memo1->setFrameShape(QFrame::StyledPanel);
    Memo1->setAccessibleName(QStringLiteral("Text súboru autorun.inf"));
    Image1->setAccessibleName(QStringLiteral("Pozadie"));
    ToolBar1->setAccessibleName(QStringLiteral("Panel úprav"));
    Memo1->viewport()->setMouseTracking(true);

    // Tool bar pictures: one strip of six 16 x 16 images.
    const QPixmap strip = picture(QStringLiteral(":/assets/imagelist1.png"));
    for (int i = 0; i < 6; ++i)
        ImageList1.append(strip.copy(i * 16, 0, 16, 16));
    const QList<QAction *> editActions = {EditCut1, EditCopy1, EditPaste1, EditUndo1, EditDelete1};
    const QList<QToolButton *> editButtons = {ToolButton1, ToolButton2, ToolButton3, ToolButton4,
                                              ToolButton5};
    for (int i = 0; i < editActions.size(); ++i) {
        editActions[i]->setIcon(ImageList1.value(i));
        editButtons[i]->setDefaultAction(editActions[i]);
    }
    ToolButton6->setIcon(ImageList1.value(5));
    ToolButton6->setText(QStringLiteral("Pomoc"));
    ToolButton6->setToolTip(QString());
    for (QToolButton *button : editButtons)
        button->setToolTip(QString());
    for (QAction *action : editActions + QList<QAction *>{EditSelectAll1}) {
        addAction(action);
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, action] { runEditAction(action); });
    }

    // Menu commands; their shortcuts work from every program window while
    // this one is enabled.
    connectCommand(Nov1, &TForm1::Nov1Click);
    connectCommand(Otvori1, &TForm1::Otvori1Click);
    connectCommand(Uloi1, &TForm1::Uloi1Click);
    connectCommand(Koniec1, &TForm1::Koniec1Click);
    connectCommand(Pomoc2, &TForm1::Pomoc2Click);
    connectCommand(Domovskstrnka1, &TForm1::Domovskstrnka1Click);
    connectCommand(MakerSite1, &TForm1::MakerSite1Click);
    connectCommand(Oprograme1, &TForm1::Oprograme1Click);
    connectCommand(BitBtn1, &TForm1::BitBtn1Click);
    connectCommand(BitBtn4, &TForm1::BitBtn4Click);
    connectCommand(BitBtn2, &TForm1::BitBtn2Click);
    connectCommand(BitBtn3, &TForm1::BitBtn3Click);
    connectCommand(ToolButton6, &TForm1::ToolButton6Click);

    connect(qApp, &QApplication::focusChanged, this, [this] {
        watchFocusedField();
        updateEditActions();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TForm1::updateEditActions);
    // One filter sees the editor's keys and mouse moves, the background's
    // clicks and the access keys pressed in other windows.
    qApp->installEventFilter(this);

    prepareWindow(this);
    setFixedSize(538, 380 + MainMenu1->sizeHint().height());
    BitBtn1->setFocus();
    FormCreate();
}

TForm1::~TForm1()
{
    // The controls go after this object's own part: stop following the
    // focus and the clipboard first.
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    for (const auto &c : std::as_const(m_fieldConnections))
        disconnect(c);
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
    // A control hidden while it had the focus leaves the window without one
    // until the user clicks a control or presses Tab.
    if (focused && !focused->isVisible()) {
        if (QWidget *now = focusWidget())
            now->clearFocus();
        focused->clearFocus();
    }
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

// The file dialogs are made at their first use: a file dialog starts
// reading folders as soon as it exists, which would slow the start.
QFileDialog *TForm1::openDialog()
{
    if (!OpenDialog1) {
        OpenDialog1 = new QFileDialog(this, QStringLiteral("Otvoriť autorun.inf"));
        OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
        OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
        OpenDialog1->setFileMode(QFileDialog::AnyFile); // the file need not exist
        OpenDialog1->setNameFilter(AutorunFilter);
        OpenDialog1->selectFile(QStringLiteral("autorun.inf"));
    }
    return OpenDialog1;
}

QFileDialog *TForm1::saveDialog()
{
    if (!SaveDialog1) {
        SaveDialog1 = new QFileDialog(this, QStringLiteral("Uložiť autorun.inf"));
        SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
        SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
        SaveDialog1->setFileMode(QFileDialog::AnyFile);
        SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
        SaveDialog1->setNameFilter(AutorunFilter);
        SaveDialog1->setDefaultSuffix(QString());
    }
    return SaveDialog1;
}

QString TForm1::runDialog(QFileDialog *dialog)
{
    if (g_dialogRunner)
        return g_dialogRunner(dialog);
    // Centred horizontally and a third of the way down the active window's
    // monitor.
    QWidget *active = QApplication::activeWindow();
    QScreen *screen = active ? active->screen() : this->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        dialog->adjustSize();
        const QSize size = dialog->frameGeometry().size();
        dialog->move(area.x() + (area.width() - size.width()) / 2,
                     area.y() + std::max(0, (area.height() - size.height()) / 3));
    }
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    return dialog->selectedFiles().value(0);
}

void TForm1::Otvori1Click()
{
    const QString path = runDialog(openDialog());
    if (path.isEmpty())
        return;
    OpenDialog1->selectFile(path); // offered again next time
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
    writeDocumentFile(documentState.currentFileName, documentBytes());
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

QWidget *TForm1::focusedTextField()
{
    QWidget *focused = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused))
        return focused;
    return nullptr;
}

namespace
{

struct FieldState {
    bool hasSelection = false;
    bool readOnly = true;
    bool canUndo = false;
    bool empty = true;
};

FieldState fieldState(QWidget *field)
{
    FieldState state;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        state.hasSelection = line->hasSelectedText();
        state.readOnly = line->isReadOnly();
        state.canUndo = line->isUndoAvailable();
        state.empty = line->text().isEmpty();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        state.hasSelection = memo->textCursor().hasSelection();
        state.readOnly = memo->isReadOnly();
        state.canUndo = memo->document()->isUndoAvailable();
        state.empty = memo->document()->isEmpty();
    }
    return state;
}

bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

void TForm1::updateEditActions()
{
    QWidget *field = focusedTextField();
    const FieldState state = fieldState(field);
    EditCut1->setEnabled(field && state.hasSelection && !state.readOnly);
    EditCopy1->setEnabled(field && state.hasSelection);
    EditPaste1->setEnabled(field && clipboardHasText() && !state.readOnly);
    EditSelectAll1->setEnabled(field && !state.empty);
    EditUndo1->setEnabled(field && state.canUndo && !state.readOnly);
    EditDelete1->setEnabled(field && state.hasSelection && !state.readOnly);
}

void TForm1::watchFocusedField()
{
    QWidget *field = focusedTextField();
    if (field == m_watchedField)
        return;
    for (const auto &c : std::as_const(m_fieldConnections))
        disconnect(c);
    m_fieldConnections.clear();
    m_watchedField = field;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        m_fieldConnections
            << connect(line, &QLineEdit::selectionChanged, this, &TForm1::updateEditActions)
            << connect(line, &QLineEdit::textChanged, this, &TForm1::updateEditActions)
            << connect(line, &QObject::destroyed, this, [this] { m_watchedField = nullptr; });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        m_fieldConnections
            << connect(memo, &QPlainTextEdit::selectionChanged, this, &TForm1::updateEditActions)
            << connect(memo, &QPlainTextEdit::textChanged, this, &TForm1::updateEditActions)
            << connect(memo, &QPlainTextEdit::undoAvailable, this, &TForm1::updateEditActions)
            << connect(memo, &QObject::destroyed, this, [this] { m_watchedField = nullptr; });
    }
}

// Both kinds of text field share the clipboard, select and undo calls;
// deleting the selection is the field's own.
template <class Field, class Delete>
void TForm1::applyEditAction(Field *field, QAction *action, Delete deleteSelection)
{
    if (action == EditCut1)
        field->cut();
    else if (action == EditCopy1)
        field->copy();
    else if (action == EditPaste1)
        field->paste();
    else if (action == EditSelectAll1)
        field->selectAll();
    else if (action == EditUndo1)
        field->undo();
    else if (action == EditDelete1)
        deleteSelection();
}

void TForm1::runEditAction(QAction *action)
{
    updateEditActions();
    if (!action->isEnabled())
        return;
    QWidget *field = focusedTextField();
    if (auto *line = qobject_cast<QLineEdit *>(field))
        applyEditAction(line, action, [line] { line->del(); });
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        applyEditAction(memo, action, [memo] { memo->textCursor().removeSelectedText(); });
    updateEditActions();
}

// ---- Events ---------------------------------------------------------------------

void TForm1::connectCommand(QAction *action, void (TForm1::*handler)())
{
    connect(action, &QAction::triggered, this, [this, handler] {
        if (isEnabled())
            runCommand([this, handler] { (this->*handler)(); });
    });
}

void TForm1::connectCommand(QAbstractButton *button, void (TForm1::*handler)())
{
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
}

bool TForm1::openMenuFromOtherWindow(QKeyEvent *event)
{
    // Alt plus a menu's access key, pressed in another program window while
    // this one can be used, opens that menu here.
    if (event->modifiers() != Qt::AltModifier || !isEnabled() || QApplication::activePopupWidget())
        return false;
    QWidget *active = QApplication::activeWindow();
    if (!active || active == this || !active->isEnabled())
        return false;
    const QString key = QKeySequence(event->key()).toString().toLower();
    if (key.size() != 1)
        return false;
    for (QAction *menu : MainMenu1->actions()) {
        const QString title = menu->text();
        const qsizetype amp = title.indexOf(u'&');
        if (amp < 0 || amp + 1 >= title.size() || title.mid(amp + 1, 1).toLower() != key)
            continue;
        raise();
        activateWindow();
        MainMenu1->setActiveAction(menu);
        return true;
    }
    return false;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == Memo1) {
            const bool focusKey = (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
                                  !(key->modifiers() & Qt::ControlModifier);
            if (!focusKey)
                Memo1KeyDown();
        } else if (watched->isWidgetType() && openMenuFromOtherWindow(key)) {
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (watched == Memo1->viewport() && Memo1->isEnabled())
            Memo1MouseMove();
        break;
    case QEvent::MouseButtonRelease:
        if (watched == Image1 && Image1->isEnabled() &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
            Image1->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
            runCommand([this] { Image1Click(); });
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // The program ends with its main window, whatever else is open.
    QCoreApplication::quit();
}

void TForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // While a modal window is open the menu's shortcuts rest.
        for (QMenu *menu : {Sbor1, Pomoc1})
            for (QAction *action : menu->actions())
                action->setEnabled(isEnabled());
    }
    QMainWindow::changeEvent(event);
}
