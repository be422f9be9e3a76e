// The standard edit actions: cut, copy, paste, select all, undo and delete,
// acting on the single- or multi-line text field that has the keyboard
// focus, in whichever window it is.
#pragma once

#include <QList>
#include <QObject>

class QAction;
class QWidget;

namespace vendaro
{

class EditActions : public QObject
{
    Q_OBJECT
public:
    struct Actions {
        QAction *cut;
        QAction *copy;
        QAction *paste;
        QAction *selectAll;
        QAction *undo;
        QAction *del;
    };

    // Follows the focus and the clipboard from now on; every action starts
    // disabled.
    EditActions(const Actions &actions, QObject *parent);
    ~EditActions() override;

    // The focused single- or multi-line text field, or none.
    static QWidget *focusedTextField();

    // Works out the actions' enabled state afresh.
    void update();

private:
    void follow(QWidget *field);
    void run(QAction *action);
    template <class Field, class Delete>
    void apply(Field *field, QAction *action, Delete deleteSelection);

    Actions m_actions;
    QWidget *m_followed = nullptr;
    QList<QMetaObject::Connection> m_fieldConnections;
};

} // namespace vendaro
