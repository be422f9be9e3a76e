// The help window: four pages that explain the program and the autorun.inf
// format, with the links to the maker's site and the program's page. It is
// shown without blocking the other windows and can stay open beside them.
#pragma once

#include "ui_help.h"

#include <QWidget>

class TForm4 : public QWidget, public Ui::TForm4
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);

    // Selects the page, then shows the window: an open window keeps its
    // place, comes to the front and switches to the page.
    void showAtPage(int index);

    void Label1Click();
    void Label31Click();
    void Label33Click();

protected:
    // The main menu's access keys work here too, while no modal window
    // keeps the main window from taking input.
    void keyPressEvent(QKeyEvent *event) override;
};

extern TForm4 *Form4;
