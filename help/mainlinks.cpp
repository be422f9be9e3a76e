// The main window's commands that open the help window, the about box and
// the web pages.
#include "main/main.h"

void TForm1::Pomoc2Click() {}
void TForm1::ToolButton6Click() {}
void TForm1::Domovskstrnka1Click() {}
void TForm1::MakerSite1Click() {}
void TForm1::Oprograme1Click() {}
