#include "help/about.h"

#include "help/openweb.h"
#include "help/weblinks.h"
#include "kit/accessibility.h"
#include "kit/clicklabel.h"
#include "kit/commands.h"
#include "kit/look.h"
#include "kit/pictures.h"
#include "version.h"

using namespace vendaro;

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : QWidget(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(256, 220);
    Image1->lower();

    Label2->setText(QStringLiteral("Verzia: " VENDARO_VERSION));
    Label3->setText(withoutScheme(ProgramPageAddress));
    Label4->setText(MakerMailAddress);
    Label6->setText(DeveloperCredit);
    Label7->setText(QStringLiteral("Design - ") + DesignerName);

    Image1->setAccessibleName(QStringLiteral("Obrázok programu Vendaro"));
    Button1->setAccessibleName(Button1->text());
    connectCommand(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connectCommand(Label3, &ClickLabel::clicked, this, &TForm3::Label3Click);
    // The address is a link, the box's second tab stop.
    Label3->setLink(true);
    markAsDialog(this);

    prepareWindow(this);
    const QList<QLabel *> labels = {Label1, Label2, Label3, Label4, Label5, Label6, Label7};
    // The labels stand on the white picture: their text stays dark whatever
    // the desktop's text colour.
    for (QLabel *label : labels) {
        label->setAccessibleName(label->text().trimmed());
        QPalette dark = label->palette();
        dark.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(dark);
    }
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
