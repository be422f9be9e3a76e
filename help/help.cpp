/*
 * Builds the help window and routes its links: the title opens the about box, the two addresses
 * open web pages. The constructor fills in texts and colours first, then derives the accessible
 * names and the final layout from them, so a text changed later would leave its accessible name
 * behind. The window leans on Form3 for the about box and on Form1 for menu keys, and both must
 * exist by the time those are used.
 */
#include "help/help.h"

#include "help/about.h"
#include "help/openweb.h"
#include "help/weblinks.h"
#include "kit/accessibility.h"
#include "kit/clicklabel.h"
#include "kit/commands.h"
#include "kit/look.h"
#include "kit/pictures.h"
#include "kit/windowing.h"
#include "main/main.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>

using namespace vendaro;

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(493, 426);

    // The title in navy where navy reads on the window's colour; on a dark
    // or high-contrast one in the desktop's link or text colour.
    QPalette title = Label1->palette();
    const QColor ground = title.color(QPalette::Window);
    QColor ink = title.color(QPalette::WindowText);
    // The order matters: the loop stops at the first colour with enough contrast, so the link
    // colour is tried only where navy fails. If both fail, ink keeps the window's text colour.
    for (const QColor &candidate : {QColor(0, 0, 128), title.color(QPalette::Link)})
        if (contrastRatio(candidate, ground) >= 4.5) {
            ink = candidate;
            break;
        }
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        title.setColor(group, QPalette::WindowText, ink);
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

    // The title and the addresses are links, reached by Tab as well.
    for (ClickLabel *link : {Label1, Label33, Label31})
        link->setLink(true);
    markAsDialog(this);
    connectCommand(Label1, &ClickLabel::clicked, this, &TForm4::Label1Click);
    connectCommand(Label31, &ClickLabel::clicked, this, &TForm4::Label31Click);
    connectCommand(Label33, &ClickLabel::clicked, this, &TForm4::Label33Click);

    prepareWindow(this);
    QList<QLabel *> labels = findChildren<QLabel *>();
    // findChildren also returns the two pictures. They are taken out so that the loop below does
    // not replace the descriptions given to them above with their label text, and so that they are
    // not laid out as lines of text.
    labels.removeOne(Image1);
    labels.removeOne(Image2);
    for (QLabel *label : labels)
        label->setAccessibleName(label->text().trimmed());
    // Every text label is one line as wide as its text, in the final fonts.
    finishAtFirstDisplay(this, labels);
    // With the focus on the tab bar, the arrow keys switch pages at once.
    PageControl1->tabBar()->setFocus();
}

void TForm4::showAtPage(int index)
{
    // Selected before showing, so the window does not appear with the previous page first.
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

void TForm4::keyPressEvent(QKeyEvent *event)
{
    // The main window gets the key first; only one it does not take goes on to the default
    // handling.
    if (!Form1->openMenuByAccessKey(event))
        QWidget::keyPressEvent(event);
}
