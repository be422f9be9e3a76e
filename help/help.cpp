#include "help/help.h"
TForm4 *Form4 = nullptr;
TForm4::TForm4(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Vendaro2  HELP"));
    setFixedSize(493, 426);
}
void TForm4::showAtPage(int) {}
