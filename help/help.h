// The help window: four pages that explain the program and the autorun.inf
// format, with the links to the maker's site and the program's page. It is
// shown without blocking the other windows and can stay open beside them.
#pragma once

#include "ui_help.h"

#include <QWidget>

class QLabel;

namespace vendaro
{
// Makes a label one line as large as its text, with room above the text for
// the accents of capital letters where the font's ascent leaves none.
void fitLabelToText(QLabel *label);
} // namespace vendaro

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
    bool eventFilter(QObject *watched, QEvent *event) override;
};

extern TForm4 *Form4;
