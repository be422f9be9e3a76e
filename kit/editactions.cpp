/*
 * Keeps six edit actions in step with the focused text field and carries them out on it. A focus
 * change makes follow() move its signal connections to the new field; that field's signals and the
 * clipboard's then call update(), which reads the state afresh and enables or disables the
 * actions. A triggered action goes through run(), which checks the state again and lets apply()
 * make the matching call.
 */
#include "kit/editactions.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

namespace vendaro
{

namespace
{

// The defaults describe no usable field: with no selection, nothing to undo, read-only and empty,
// no edit is possible.
struct FieldState {
    bool hasSelection = false;
    bool readOnly = true;
    bool canUndo = false;
    bool empty = true;
};

FieldState fieldState(QWidget *field)
{
    FieldState state;
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        state.hasSelection = line->hasSelectedText();
        state.readOnly = line->isReadOnly();
        state.canUndo = line->isUndoAvailable();
        state.empty = line->text().isEmpty();
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        state.hasSelection = memo->textCursor().hasSelection();
        state.readOnly = memo->isReadOnly();
        state.canUndo = memo->document()->isUndoAvailable();
        state.empty = memo->document()->isEmpty();
    }
    return state;
}

bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

} // namespace

EditActions::EditActions(const Actions &actions, QObject *parent)
    : QObject(parent), m_actions(actions)
{
    for (QAction *action :
         {actions.cut, actions.copy, actions.paste, actions.selectAll, actions.undo, actions.del}) {
        action->setEnabled(false);
        connect(action, &QAction::triggered, this, [this, action] { run(action); });
    }
    // Follows first, so that changes in the newly focused field are already connected when its
    // state is read.
    connect(qApp, &QApplication::focusChanged, this, [this] {
        follow(focusedTextField());
        update();
    });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &EditActions::update);
}

EditActions::~EditActions()
{
    // Cut while the members still exist, since the connected slots use m_actions and m_followed.
    for (const auto &c : std::as_const(m_fieldConnections))
        disconnect(c);
}

QWidget *EditActions::focusedTextField()
{
    QWidget *focused = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused))
        return focused;
    return nullptr;
}

void EditActions::update()
{
    QWidget *field = focusedTextField();
    const FieldState state = fieldState(field);
    // A read-only field with selected text still allows copy and select all, but not cut, paste,
    // undo or delete.
    m_actions.cut->setEnabled(field && state.hasSelection && !state.readOnly);
    m_actions.copy->setEnabled(field && state.hasSelection);
    m_actions.paste->setEnabled(field && clipboardHasText() && !state.readOnly);
    m_actions.selectAll->setEnabled(field && !state.empty);
    m_actions.undo->setEnabled(field && state.canUndo && !state.readOnly);
    m_actions.del->setEnabled(field && state.hasSelection && !state.readOnly);
}

// Follows the changes of the focused field that change what can be done.
void EditActions::follow(QWidget *field)
{
    // Returning to the same field keeps its connections; connecting again would run update()
    // several times per change.
    if (field == m_followed)
        return;
    for (const auto &c : std::as_const(m_fieldConnections))
        disconnect(c);
    m_fieldConnections.clear();
    m_followed = field;
    // Clears the pointer when the field dies, so that a later field created at the same address is
    // not mistaken for the one already followed.
    const auto forget = [this] { m_followed = nullptr; };
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        m_fieldConnections << connect(line, &QLineEdit::selectionChanged, this,
                                      &EditActions::update)
                           << connect(line, &QLineEdit::textChanged, this, &EditActions::update)
                           << connect(line, &QObject::destroyed, this, forget);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        m_fieldConnections
            << connect(memo, &QPlainTextEdit::selectionChanged, this, &EditActions::update)
            << connect(memo, &QPlainTextEdit::textChanged, this, &EditActions::update)
            << connect(memo, &QPlainTextEdit::undoAvailable, this, &EditActions::update)
            << connect(memo, &QObject::destroyed, this, forget);
    }
}

// Both kinds of text field share the clipboard, select and undo calls;
// deleting the selection is the field's own.
template <class Field, class Delete>
void EditActions::apply(Field *field, QAction *action, Delete deleteSelection)
{
    // Actions are told apart by pointer; one that is none of the six does nothing.
    if (action == m_actions.cut)
        field->cut();
    else if (action == m_actions.copy)
        field->copy();
    else if (action == m_actions.paste)
        field->paste();
    else if (action == m_actions.selectAll)
        field->selectAll();
    else if (action == m_actions.undo)
        field->undo();
    else if (action == m_actions.del)
        deleteSelection();
}

void EditActions::run(QAction *action)
{
    // The enabled state may be out of date, as a switch to read-only sends none of the followed
    // signals. Refreshing it here stops an action that no longer applies.
    update();
    if (!action->isEnabled())
        return;
    QWidget *field = focusedTextField();
    // Without a selection del() would remove the character after the cursor; the enabled check
    // above has made sure there is one. For the multi-line field, textCursor() gives a copy, but
    // removing text through it still edits the document.
    if (auto *line = qobject_cast<QLineEdit *>(field))
        apply(line, action, [line] { line->del(); });
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(field))
        apply(memo, action, [memo] { memo->textCursor().removeSelectedText(); });
    // Reads the result of the edit: after a cut, for example, the selection is gone, so cut, copy
    // and delete become disabled.
    update();
}

} // namespace vendaro
