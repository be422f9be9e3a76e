// The main window's commands that open the help window, the about box and
// the web pages.
#include "help/about.h"
#include "help/help.h"
#include "help/openweb.h"
#include "help/weblinks.h"
#include "kit/windowing.h"
#include "main/main.h"

using namespace vendaro;

void TForm1::nameMakerSiteMenu()
{
    MakerSite1->setText(MakerSiteMenuText);
}

void TForm1::Pomoc2Click()
{
    Form4->showAtPage(0);
}

void TForm1::ToolButton6Click()
{
    Form4->showAtPage(1);
}

void TForm1::Domovskstrnka1Click()
{
    openWebAddress(ProgramPageAddress);
}

void TForm1::MakerSite1Click()
{
    openWebAddress(MakerSiteAddress);
}

void TForm1::Oprograme1Click()
{
    showModal(Form3, this);
}
