// Text fields that hold only what a Windows-1250 document can store: a
// character typed or pasted that the code page has no byte for becomes '?'
// as it enters, so what the user sees is what is saved.
#pragma once

#include <QPlainTextEdit>
#include <QValidator>

class QLineEdit;
class QPlainTextEdit;

namespace vendaro
{

// The multi-line editor of the document.
class CodePageMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit CodePageMemo(QWidget *parent = nullptr);

Q_SIGNALS:
    // A key reached the editor (keys that move the focus or run a shortcut
    // don't), or the mouse moved over its text.
    void keyDown();
    void mouseMove();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    // Once the keyboard has moved the focus here, a frame in the text's
    // colour just inside the text area shows it (the editor's own frame is
    // lost under the text area at some scales).
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// Single-line fields: besides the code page, a pasted text keeps only its
// first line, so no value can carry a line break into the file. A paste the
// field changes so stays one step of the field's undo.
class SingleLineValidator : public QValidator
{
    Q_OBJECT
public:
    explicit SingleLineValidator(QLineEdit *field);
    State validate(QString &input, int &pos) const override;

private:
    bool insertFixed(const QString &input) const;

    QLineEdit *m_field;
    // The field's text before the change being checked (the field already
    // holds the changed text while it is checked).
    QString m_before;
    mutable bool m_inserting = false;
};

// Gives every single-line field of the window the validator above.
void guardLineEdits(QWidget *window);

// Leaves the editor's document in its earlier font while the editor has
// never been shown and holds no text; it takes the editor's font when the
// editor is first shown or first given text, whichever comes first.
void deferEditorFont(QPlainTextEdit *editor);

} // namespace vendaro
