// The main window: the document's editor, the start buttons, the menu, the
// edit tool bar and the file commands.
#pragma once

#include "ui_main.h"

#include "kit/editactions.h"

#include <QByteArray>
#include <QIcon>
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
    QList<QIcon> ImageList1;
    // The edit actions EditCut1 to EditDelete1, following the focused text
    // field.
    vendaro::EditActions *ActionList1 = nullptr;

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
    QString gettemp(); // in wizard/edit.cpp

    // Handlers.
    void FormCreate();
    void Otvori1Click();
    // Open's work once a file is chosen: the file given on the command line
    // or dropped on the window takes the same way.
    void openDocument(const QString &path);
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
    void BitBtn1Click(); // in wizard/Unit2.cpp
    void Nov1Click();    // in wizard/Unit2.cpp
    void BitBtn3Click(); // in wizard/edit.cpp
    // Help, about and web links.
    void Pomoc2Click();         // in help/mainlinks.cpp
    void ToolButton6Click();    // in help/mainlinks.cpp
    void Domovskstrnka1Click(); // in help/mainlinks.cpp
    void MakerSite1Click();     // in help/mainlinks.cpp
    void Oprograme1Click();     // in help/mainlinks.cpp

    // Alt plus a menu's access key, pressed in another window that may use
    // the main menu, opens that menu here. False when the key is no access
    // key or this window takes no input now.
    bool openMenuByAccessKey(const QKeyEvent *event);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The maker's web page's menu command takes its text from the web
    // links.
    void nameMakerSiteMenu(); // in help/mainlinks.cpp
    QString runDialog(QFileDialog *dialog);
    QString showFileDialog(QFileDialog *dialog);

    QString m_openOffered = QStringLiteral("autorun.inf"); // until the open dialog exists
    QString m_draggedFile;                                 // the file a drag over the window brings
};

extern TForm1 *Form1;
