#include "help/about.h"

#include "app/appshell.h"
#include "app/clicklabel.h"
#include "help/openweb.h"
#include "help/weblinks.h"

using namespace vendaro;

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(256, 220);
    Image1->lower();

    Label3->setText(withoutScheme(ProgramPageAddress));
    Label4->setText(MakerMailAddress);
    Label6->setText(DeveloperCredit);
    Label7->setText(QStringLiteral("Design - ") + DesignerName);

    Image1->setAccessibleName(QStringLiteral("Obrázok programu Vendaro"));
    Button1->setAccessibleName(Button1->text());
    connect(Button1, &QPushButton::clicked, this,
            [this] { runCommand([this] { Button1Click(); }); });
    connect(Label3, &ClickLabel::clicked, this, [this] { runCommand([this] { Label3Click(); }); });

    prepareWindow(this);
    const QList<QLabel *> labels = {Label1, Label2, Label3, Label4, Label5, Label6, Label7};
    for (QLabel *label : labels)
        label->setAccessibleName(label->text());
    finishAtFirstDisplay(this, labels);
}

void TForm3::Button1Click()
{
    close();
}

void TForm3::Label3Click()
{
    openWebAddress(ProgramPageAddress);
}

// The only button holds the focus at each display, so Enter and Space close
// the box.
void TForm3::showEvent(QShowEvent *event)
{
    Button1->setFocus();
    QWidget::showEvent(event);
}
