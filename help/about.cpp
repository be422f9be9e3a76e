#include "help/about.h"
TForm3 *Form3 = nullptr;
TForm3::TForm3(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("O programe"));
    setFixedSize(256, 220);
}
