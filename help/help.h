#pragma once
#include <QWidget>
class TForm4 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm4(QWidget *parent = nullptr);
    // Selects the page, then shows the window (an open one comes to the front).
    void showAtPage(int index);
};
extern TForm4 *Form4;
