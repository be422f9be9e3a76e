#include "wizard/Unit2.h"

#include "help/help.h"
#include "help/weblinks.h"
#include "kit/accessibility.h"
#include "kit/clicklabel.h"
#include "kit/commands.h"
#include "kit/look.h"
#include "kit/pictures.h"
#include "kit/windowing.h"
#include "main/codepage.h"
#include "main/main.h"
#include "main/textfields.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTextCursor>

using namespace vendaro;

TForm2 *Form2 = nullptr;

namespace
{

QList<QRadioButton *> radioItems(const QGroupBox *group)
{
    return group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
}

QByteArray fieldBytes(const QLineEdit *field)
{
    return encodeCp1250(field->text());
}

} // namespace

TForm2::TForm2(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    loadPictures(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(394, 339);
    Image1->lower();

    // The question mark: white, the colour of its bottom-left pixel, is
    // transparent.
    QPixmap question = picture(QStringLiteral(":/assets/question.bmp"), devicePixelRatio());
    if (!question.isNull()) {
        const QImage image = question.toImage();
        const QColor clear = image.pixelColor(0, image.height() - 1);
        question.setMask(
            QBitmap::fromImage(image.createMaskFromColor(clear.rgb(), Qt::MaskInColor)));
    }
    Image2->setPixmap(question);
    connectCommand(Image2, &ClickLabel::clicked, this, &TForm2::Image2Click);
    // F1 asks the question mark's question from the keyboard.
    connectCommand(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
                   &TForm2::Image2Click);

    Label12->setText(QStringLiteral("napr. mojprogram.exe / ") + ExampleWebAddress +
                     QStringLiteral(" / mojasprava"));
    // Screen readers name each field after the label above it.
    Label2->setBuddy(Edit1);
    Label3->setBuddy(Edit2);
    Label5->setBuddy(Edit3);
    Label8->setBuddy(Edit4);
    Label9->setBuddy(Edit5);
    Label10->setBuddy(RadioGroup2);
    Edit6->setAccessibleName(QStringLiteral("Cieľ akcie položky"));
    // The hint beside or under a field describes it.
    const std::pair<QLabel *, QLineEdit *> hints[] = {{Label13, Edit1}, {Label4, Edit2},
                                                      {Label6, Edit3},  {Label7, Edit4},
                                                      {Label11, Edit5}, {Label12, Edit6}};
    for (const auto &[hint, field] : hints)
        field->setAccessibleDescription(hint->text());
    markAsDialog(this);
    markAsDecorative(Image1);
    Image2->setAccessibleName(QStringLiteral("Pomoc"));
    // The three ">>" go on, the last one finishes.
    for (QPushButton *next : {Button1, Button2, Button3})
        next->setAccessibleName(QStringLiteral("Ďalej"));
    Button4->setAccessibleName(QStringLiteral("Dokončiť"));
    PageControl1->setAccessibleName(QStringLiteral("Kroky sprievodcu"));
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setAccessibleName(PageControl1->tabText(i));
    whenFirstPolished(this, [this] {
        for (QLabel *label : findChildren<QLabel *>())
            if (label != Image1 && label != Image2)
                fitLabelToText(label);
    });

    for (QGroupBox *group : {RadioGroup1, RadioGroup2}) {
        for (QRadioButton *item : radioItems(group)) {
            connect(item, &QRadioButton::toggled, this,
                    [this, group] { updateRadioTabStops(group); });
            item->installEventFilter(this);
        }
        updateRadioTabStops(group);
    }

    for (QPushButton *next : {Button1, Button2, Button3})
        connectCommand(next, &QPushButton::clicked, this, &TForm2::Button1Click);
    connectCommand(Button4, &QPushButton::clicked, this, &TForm2::Button4Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        // A page changed while the wizard is hidden (each run starts at page
        // 1) would hand the focus from the control on the page it left to a
        // control of the new one. The window instead keeps no focused
        // control, and at its display gives the focus to its first tab stop.
        if (!isVisible() && PageControl1->currentWidget()->isAncestorOf(focusWidget()))
            setFocus(Qt::OtherFocusReason);
        if (index == 1)
            runCommand([this] { TabSheet2Show(); });
    });
    PageControl1->installEventFilter(this);

    prepareWindow(this);
    guardLineEdits(this);
    PageControl1->tabBar()->setFocus();
    FormCreate();
}

void TForm2::FormCreate()
{
    PageControl1->setCurrentIndex(0);
}

int TForm2::itemIndex(const QGroupBox *group)
{
    const auto items = radioItems(group);
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

void TForm2::setItemIndex(QGroupBox *group, int index)
{
    const auto items = radioItems(group);
    if (index >= 0 && index < items.size()) {
        items[index]->setChecked(true);
        return;
    }
    for (QRadioButton *item : items) {
        item->setAutoExclusive(false);
        item->setChecked(false);
        item->setAutoExclusive(true);
    }
}

// A radio item is a tab stop while it is the chosen one; a group with no
// choice takes the tab stop at its first item, as on Windows, so that Tab
// reaches every group.
void TForm2::updateRadioTabStops(QGroupBox *group)
{
    const auto items = radioItems(group);
    const int chosen = std::max(itemIndex(group), 0);
    for (int i = 0; i < items.size(); ++i)
        items[i]->setFocusPolicy(i == chosen ? Qt::StrongFocus : Qt::ClickFocus);
}

WizardAnswers TForm2::answers() const
{
    WizardAnswers a;
    a.launchKind = LaunchKind(itemIndex(RadioGroup1));
    a.launchTarget = fieldBytes(Edit1);
    a.iconFile = fieldBytes(Edit2);
    a.actionText = fieldBytes(Edit3);
    a.mediumLabel = fieldBytes(Edit4);
    a.customEntry = CheckBox1->isChecked();
    a.customName = fieldBytes(Edit5);
    a.customKind = LaunchKind(itemIndex(RadioGroup2));
    a.customTarget = fieldBytes(Edit6);
    return a;
}

void TForm2::Button1Click()
{
    const int next = (PageControl1->currentIndex() + 1) % PageControl1->count();
    PageControl1->setCurrentIndex(next);
    QWidget *first = nullptr;
    switch (next) {
    case 1:
        first = Edit1;
        break;
    case 2:
        first = Edit2;
        break;
    case 3:
        first = CheckBox1;
        break;
    default: {
        first = radioItems(RadioGroup1).value(std::max(itemIndex(RadioGroup1), 0));
        break;
    }
    }
    first->setFocus(Qt::TabFocusReason);
}

void TForm2::TabSheet2Show()
{
    switch (LaunchKind(itemIndex(RadioGroup1))) {
    case LaunchKind::RunProgram:
        Label2->setText(QStringLiteral("Program, ktorý sa má spustiť"));
        Label13->setText(QStringLiteral("napr. mojprogram.exe"));
        break;
    case LaunchKind::ShowPage:
        Label2->setText(QStringLiteral("Webová stránka, ktorá sa má zobraziť"));
        Label13->setText(QStringLiteral("napr. ") + ExampleWebAddress);
        break;
    case LaunchKind::ShowMessage:
        Label2->setText(QStringLiteral("Správa, ktorá sa má zobraziť"));
        Label13->setText(QStringLiteral("napr. mojasprava"));
        break;
    case LaunchKind::NoAction:
        break;
    }
    Label2->adjustSize();
    Label13->adjustSize();
    Edit1->setAccessibleDescription(Label13->text());
}

void TForm2::Button4Click()
{
    setBusyPointer();
    Form1->setView(MainView::EditingView);
    // Replacing the whole text leaves the editor nothing to undo.
    Form1->setDocumentBytes(buildInfText(answers()));
    Form1->show();
    Form1->raise();
    setNormalPointer();
    m_finished = true;
    close();
}

void TForm2::Image2Click()
{
    Form4->showAtPage(2);
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    // In a radio group Down and Right choose the next item, Up and Left the
    // one before, round the group, also when none was chosen, as on Windows.
    // (Qt goes by the items' places on the screen, so Right does nothing in a
    // column, and it chooses only once an item is chosen.)
    if (event->type() == QEvent::KeyPress) {
        auto *item = qobject_cast<QRadioButton *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool forward = key->key() == Qt::Key_Down || key->key() == Qt::Key_Right;
        const bool back = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
        if (item && (forward || back) && !(key->modifiers() & ~Qt::KeypadModifier)) {
            const auto items = radioItems(static_cast<QGroupBox *>(item->parentWidget()));
            const int count = int(items.size());
            QRadioButton *next = items[(items.indexOf(item) + (forward ? 1 : count - 1)) % count];
            next->setChecked(true);
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    if (watched == PageControl1 && event->type() == QEvent::KeyPress) {
        // Ctrl+Tab and Ctrl+Shift+Tab go round the pages in both directions.
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            (key->modifiers() & Qt::ControlModifier)) {
            const bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            const int count = PageControl1->count();
            PageControl1->setCurrentIndex((PageControl1->currentIndex() + (back ? count - 1 : 1)) %
                                          count);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- The main window's wizard commands ------------------------------------------

void TForm1::BitBtn1Click()
{
    Form2->PageControl1->setCurrentIndex(0);
    Form2->startRun();
    showModal(Form2, this);
    documentState.needsFileName = true;
    if (Form2->finished() && focusWidget() != BitBtn3) {
        Memo1->setFocus();
        Memo1->moveCursor(QTextCursor::End);
    }
}

void TForm1::Nov1Click()
{
    Form2->PageControl1->setCurrentIndex(0);
    documentState.needsFileName = true;
    setView(MainView::StartView);
    Image1Click();
    BitBtn1Click();
}
