#include "help/help.h"

#include "help/about.h"
#include "help/openweb.h"
#include "help/weblinks.h"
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

    connectCommand(Label1, &ClickLabel::clicked, this, &TForm4::Label1Click);
    connectCommand(Label31, &ClickLabel::clicked, this, &TForm4::Label31Click);
    connectCommand(Label33, &ClickLabel::clicked, this, &TForm4::Label33Click);

    prepareWindow(this);
    QList<QLabel *> labels = findChildren<QLabel *>();
    labels.removeOne(Image1);
    labels.removeOne(Image2);
    for (QLabel *label : labels)
        label->setAccessibleName(label->text());
    // Every text label is one line as wide as its text, in the final fonts.
    finishAtFirstDisplay(this, labels);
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

void TForm4::keyPressEvent(QKeyEvent *event)
{
    if (!Form1->openMenuByAccessKey(event))
        QWidget::keyPressEvent(event);
}
