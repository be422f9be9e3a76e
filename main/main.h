// The main window: the document's editor, the start buttons, the menu, the
// edit tool bar and the file commands.
#pragma once

#include "ui_main.h"

#include <QByteArray>
#include <QMainWindow>
#include <QPixmap>
#include <functional>

class QFileDialog;

namespace vendaro
{

// What ties the editor's text to a file.
struct DocumentState {
    QString currentFileName;   // the file Save writes to
    bool needsFileName = true; // the next Save asks for a name first
};
extern DocumentState documentState;

enum class MainView { StartView, EditingView };

} // namespace vendaro

class TForm1 : public QMainWindow, public Ui::TForm1
{
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Made at first use (openDialog(), saveDialog()).
    QFileDialog *OpenDialog1 = nullptr;
    QFileDialog *SaveDialog1 = nullptr;
    QFileDialog *openDialog();
    QFileDialog *saveDialog();
    QList<QPixmap> ImageList1;

    // The document as its bytes, and the editor refilled from bytes.
    QByteArray documentBytes() const;
    void setDocumentBytes(QByteArrayView bytes);

    void setView(vendaro::MainView view);
    vendaro::MainView view() const;

    // Runs a file dialog and gives the chosen path, or "" when it was
    // cancelled. Tests replace it.
    using DialogRunner = std::function<QString(QFileDialog *dialog)>;
    static void setDialogRunner(DialogRunner runner);

    // The temporary folder, ending with a path separator.
    QString gettemp();

    // Handlers.
    void FormCreate();
    void Otvori1Click();
    void BitBtn4Click();
    void Save1Click();
    void SaveAs1Click();
    void BitBtn2Click();
    void Uloi1Click();
    void Koniec1Click();
    void Image1Click();
    void Memo1MouseMove();
    void Memo1KeyDown();
    // Wizard commands.
    void BitBtn1Click();
    void Nov1Click();
    void BitBtn3Click();
    // Help, about and web links.
    void Pomoc2Click();
    void ToolButton6Click();
    void Domovskstrnka1Click();
    void MakerSite1Click();
    void Oprograme1Click();

    // The text field the edit actions work on: the focused single- or
    // multi-line field, or none.
    static QWidget *focusedTextField();
    // Works out the edit actions' enabled state afresh.
    void updateEditActions();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString runDialog(QFileDialog *dialog);
    void connectCommand(QAction *action, void (TForm1::*handler)());
    void connectCommand(QAbstractButton *button, void (TForm1::*handler)());
    void watchFocusedField();
    void runEditAction(QAction *action);
    template <class Field, class Delete>
    void applyEditAction(Field *field, QAction *action, Delete deleteSelection);
    bool openMenuFromOtherWindow(QKeyEvent *event);

    QWidget *m_watchedField = nullptr;
    QList<QMetaObject::Connection> m_fieldConnections;
};

extern TForm1 *Form1;
