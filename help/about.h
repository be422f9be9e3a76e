// The about box: product name, version, program page, contact address and
// credits. Shown modally from the main menu and from the help window.
#pragma once

#include "ui_about.h"

#include <QWidget>

class TForm3 : public QWidget, public Ui::TForm3
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    void Button1Click();
    void Label3Click();

protected:
    void showEvent(QShowEvent *event) override;
};

extern TForm3 *Form3;
