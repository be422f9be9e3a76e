// The four-step wizard that collects the answers and writes the lines of
// autorun.inf into the main window's editor.
#pragma once

#include "ui_Unit2.h"
#include "wizard/generator.h"

#include <QWidget>

class TForm2 : public QWidget, public Ui::TForm2
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    // The answers as the controls hold them, in the document's code page.
    vendaro::WizardAnswers answers() const;

    // The chosen item of a radio group (-1 for none), and choosing one.
    static int itemIndex(const QGroupBox *group);
    static void setItemIndex(QGroupBox *group, int index);

    // True once the current run ended with Finish.
    bool finished() const { return m_finished; }
    void startRun() { m_finished = false; }

    void FormCreate();
    void Button1Click();
    void TabSheet2Show();
    void Button4Click();
    void Image2Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateRadioTabStops(QGroupBox *group);
    bool m_finished = false;
};

extern TForm2 *Form2;
