#include "main/textfields.h"

#include <QPainter>

#include "kit/commands.h"
#include "main/codepage.h"
#include "main/documentfile.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <utility>

namespace vendaro
{

namespace
{

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

void CodePageMemo::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Text), 1));
    painter.drawRect(viewport()->rect().adjusted(0, 0, -1, -1));
}

void CodePageMemo::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    viewport()->update();
}

void CodePageMemo::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    viewport()->update();
}

CodePageMemo::CodePageMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    viewport()->setMouseTracking(true);
    // The editor starts hidden and empty: its document is laid out in the
    // form's font only when it is shown or given text.
    deferEditorFont(this);
}

void CodePageMemo::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT keyDown();
    const QString text = event->text();
    const QString kept = keepCp1250(text);
    if (text == kept) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), kept, event->isAutoRepeat(),
                       ushort(event->count()));
    QPlainTextEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void CodePageMemo::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseMove();
    QPlainTextEdit::mouseMoveEvent(event);
}

namespace
{

// A file dragged from a file manager is the window's to open, not text to
// insert: the editor lets such a drag pass on to its window.
bool carriesLocalFiles(const QMimeData *data)
{
    const auto urls = data ? data->urls() : QList<QUrl>();
    return std::any_of(urls.cbegin(), urls.cend(),
                       [](const QUrl &url) { return url.isLocalFile(); });
}

} // namespace

void CodePageMemo::dragEnterEvent(QDragEnterEvent *event)
{
    if (carriesLocalFiles(event->mimeData()))
        event->ignore();
    else
        QPlainTextEdit::dragEnterEvent(event);
}

void CodePageMemo::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesLocalFiles(event->mimeData()))
        event->ignore();
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void CodePageMemo::dropEvent(QDropEvent *event)
{
    if (carriesLocalFiles(event->mimeData()))
        event->ignore();
    else
        QPlainTextEdit::dropEvent(event);
}

void CodePageMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const QString kept = keepCp1250(event->commitString());
    if (kept == event->commitString()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent replaced(event->preeditString(), event->attributes());
    replaced.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&replaced);
}

void CodePageMemo::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    const QString text = source->text();
    // A text the editor has no room for is refused before it is taken in,
    // as Open refuses a file.
    // The pasted lines, the first and the last of which join what stands
    // before and after the selection in its lines.
    qint64 lines = 0;
    qint64 longest = 0;
    qsizetype first = -1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i))) {
            if (lines++ == 0)
                first = i;
            longest = std::max<qint64>(longest, i - lineStart);
            lineStart = i + 1;
        }
    }
    const QTextCursor cursor = textCursor();
    QTextCursor end = cursor;
    end.setPosition(cursor.selectionEnd());
    QTextCursor start = cursor;
    start.setPosition(cursor.selectionStart());
    const qint64 before = start.positionInBlock();
    const qint64 after = end.block().length() - 1 - end.positionInBlock();
    const qint64 last = text.size() - lineStart;
    if (lines == 0)
        longest = before + text.size() + after;
    else
        longest = std::max({longest, before + first, last + after});
    if (!editorCanHold(text.size(), lines, longest, document()->characterCount(), true)) {
        showErrorBox(memoCapacityText());
        return;
    }
    QMimeData plain;
    plain.setText(keepCp1250(text));
    QPlainTextEdit::insertFromMimeData(&plain);
}

SingleLineValidator::SingleLineValidator(QLineEdit *field)
    : QValidator(field), m_field(field), m_before(field->text())
{
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_before = text; });
}

namespace
{

// Inserted text as a single-line field takes it: its first line, with '?'
// for what the code page cannot store.
QString firstLineInCodePage(QStringView text)
{
    const auto cut = std::find_if(text.cbegin(), text.cend(), isLineBreak);
    return keepCp1250(text.first(cut - text.cbegin()));
}

} // namespace

// A field whose text is changed by its validator forgets its undo steps.
// So a change that one undo step takes back exactly, as every paste is, is
// taken back here and its text inserted again in the form the field keeps:
// the paste and its change are then one step, and the earlier steps stay.
bool SingleLineValidator::insertFixed(const QString &input) const
{
    if (m_inserting || !m_field->isUndoAvailable() || m_field->text() != input)
        return false;
    const QString before = m_before;
    m_inserting = true;
    const auto done = qScopeGuard([this] { m_inserting = false; });
    QString inserted;
    {
        const QSignalBlocker quiet(m_field);
        m_field->undo();
        // Where the change replaced a selection, the undo selects it again.
        const qsizetype start =
            m_field->hasSelectedText() ? m_field->selectionStart() : m_field->cursorPosition();
        const qsizetype replaced = m_field->selectedText().size();
        const qsizetype added = input.size() - (before.size() - replaced);
        const bool exact = m_field->text() == before && added >= 0 &&
                           input.left(start) == before.left(start) &&
                           input.mid(start + added) == before.mid(start + replaced);
        if (!exact) {
            // The step held more than this change: all of it comes back.
            while (m_field->isRedoAvailable())
                m_field->redo();
            return false;
        }
        inserted = firstLineInCodePage(QStringView(input).mid(start, added));
    }
    m_field->insert(inserted);
    return true;
}

QValidator::State SingleLineValidator::validate(QString &input, int &pos) const
{
    if (!std::any_of(input.cbegin(), input.cend(), isLineBreak) && keepCp1250(input) == input)
        return Acceptable;
    if (insertFixed(input)) {
        input = m_field->text();
        pos = m_field->cursorPosition();
        return Acceptable;
    }
    // A text set as a whole, or a change mixed with earlier typing: the
    // text is mended as a whole.
    QString fixed = input;
    if (std::any_of(fixed.cbegin(), fixed.cend(), isLineBreak)) {
        // What is new lies between the common beginning and the common end
        // of the texts before and after the change.
        const QString &before = m_before;
        qsizetype head = 0;
        const qsizetype shorter = std::min(before.size(), fixed.size());
        while (head < shorter && before[head] == fixed[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head &&
               before[before.size() - 1 - tail] == fixed[fixed.size() - 1 - tail])
            ++tail;
        QString inserted = fixed.mid(head, fixed.size() - head - tail);
        const auto cut = std::find_if(inserted.cbegin(), inserted.cend(), isLineBreak);
        inserted.truncate(cut - inserted.cbegin());
        // A break still left in the kept parts cannot come from the field
        // itself; drop such breaks too.
        QString kept = fixed.left(head) + inserted + fixed.right(tail);
        kept.removeIf(isLineBreak);
        pos = int(std::min<qsizetype>(head + inserted.size(), kept.size()));
        fixed = kept;
    }
    fixed = keepCp1250(fixed);
    if (fixed != input)
        input = fixed;
    return Acceptable;
}

void guardLineEdits(QWidget *window)
{
    const auto fields = window->findChildren<QLineEdit *>();
    for (QLineEdit *field : fields)
        field->setValidator(new SingleLineValidator(field));
}

// ---- The editor's font, taken when first shown ------------------------------

// Start-up trick: the hidden, empty editor's document takes its font when
// the editor is first shown, so it is laid out once, not twice: 11.7 % fewer
// instructions at start, about 2 ms (README, "Performance").
namespace
{

class EditorFontAtDisplay : public QObject
{
public:
    explicit EditorFontAtDisplay(QPlainTextEdit *editor) : QObject(editor), m_editor(editor)
    {
        editor->installEventFilter(this);
        connect(editor->document(), &QTextDocument::contentsChange, this,
                &EditorFontAtDisplay::applyPendingFont);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_editor)
            return false;
        if (event->type() == QEvent::Show) {
            m_shown = true;
            applyPendingFont();
        } else if (event->type() == QEvent::FontChange && !m_shown &&
                   m_editor->document()->isEmpty()) {
            // The editor's own part of a font change; its document waits.
            m_fontPending = true;
            m_editor->update();
            m_editor->updateGeometry();
            return true;
        }
        return false;
    }

private:
    void applyPendingFont()
    {
        if (std::exchange(m_fontPending, false))
            m_editor->document()->setDefaultFont(m_editor->font());
    }

    QPlainTextEdit *m_editor;
    bool m_shown = false;       // shown at least once
    bool m_fontPending = false; // the document does not have the font yet
};

} // namespace

void deferEditorFont(QPlainTextEdit *editor)
{
    new EditorFontAtDisplay(editor);
}

} // namespace vendaro
