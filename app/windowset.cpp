/*
 * Makes and deletes the four windows that Form1 to Form4 point to, in opposite orders; each
 * pointer is already null when its window's destructor runs.
 */
#include "app/windowset.h"

#include "app/appshell.h"
#include "help/about.h"
#include "help/help.h"
#include "main/main.h"
#include "wizard/Unit2.h"

namespace vendaro
{

void createWindowSet()
{
    Form1 = new TForm1;
    setMainWindow(Form1);
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form4 = new TForm4;
}

void destroyWindowSet()
{
    delete std::exchange(Form4, nullptr);
    delete std::exchange(Form3, nullptr);
    delete std::exchange(Form2, nullptr);
    delete std::exchange(Form1, nullptr);
}

} // namespace vendaro
