#include "help/help.h"

#include "app/appshell.h"
#include "app/pictures.h"
#include "help/about.h"
#include "help/openweb.h"
#include "help/weblinks.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <algorithm>

using namespace vendaro;

TForm4 *Form4 = nullptr;

void vendaro::fitLabelToText(QLabel *label)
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

TForm4::TForm4(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(493, 426);

    // Navy, and greyed like every other label while the window is disabled.
    QPalette title = Label1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        title.setColor(group, QPalette::WindowText, QColor(0, 0, 128));
    Label1->setPalette(title);

    Label33->setText(MakerSiteAddress);
    Label31->setText(withoutSchemeAndFirstHostPart(ProgramPageAddress));
    Label32->setText(MakerMailAddress);
    Label24->setText(QStringLiteral("Shell\\Option1\\Command=cmd.exe /c \"start ") +
                     MakerSiteAddress + u'"');

    Image1->setAccessibleName(QStringLiteral("Dialóg automatického prehrávania USB disku"));
    Image2->setAccessibleName(QStringLiteral("Kontextová ponuka jednotky v správcovi súborov"));
    PageControl1->setAccessibleName(windowTitle());
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->widget(i)->setAccessibleName(PageControl1->tabText(i));

    for (QLabel *label : {Label1, Label31, Label33})
        label->installEventFilter(this);

    prepareWindow(this);
    QList<QLabel *> labels = findChildren<QLabel *>();
    labels.removeOne(Image1);
    labels.removeOne(Image2);
    for (QLabel *label : labels)
        label->setAccessibleName(label->text());
    // Every text label is one line as wide as its text, in the final fonts.
    whenFirstPolished(this, [this, labels] {
        loadPictures(this);
        for (QLabel *label : labels)
            fitLabelToText(label);
    });
    PageControl1->tabBar()->setFocus();
}

void TForm4::showAtPage(int index)
{
    PageControl1->setCurrentIndex(index);
    showWindow(this);
}

void TForm4::Label1Click()
{
    showModal(Form3, this);
}

void TForm4::Label31Click()
{
    openWebAddress(ProgramPageAddress);
}

void TForm4::Label33Click()
{
    openWebAddress(MakerSiteAddress);
}

bool TForm4::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        auto *label = static_cast<QLabel *>(watched);
        // A disabled window's labels still see the mouse through this
        // filter; they take no clicks while a modal window is open.
        if (mouse->button() == Qt::LeftButton && label->isEnabled() &&
            label->rect().contains(mouse->position().toPoint())) {
            if (label == Label1)
                runCommand([this] { Label1Click(); });
            else if (label == Label31)
                runCommand([this] { Label31Click(); });
            else if (label == Label33)
                runCommand([this] { Label33Click(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}
