#include "kit/accessibility.h"

#include "kit/clicklabel.h"

#include <QAccessibleWidget>
#include <QTimer>
#include <QWidget>

namespace vendaro
{

namespace
{

const char *const DialogProperty = "vendaroDialog";
const char *const DecorativeProperty = "vendaroDecorative";

bool isDecorative(const QObject *object)
{
    return object->property(DecorativeProperty).toBool();
}

// A widget whose children screen readers see without the decorative ones.
// (Qt lists every child widget; it has no way to leave one out.)
class WithoutDecoration : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> children = shown();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(shown().indexOf(static_cast<QWidget *>(child->object())));
    }

private:
    // As Qt lists them: child widgets that are no windows and no menus.
    QList<QWidget *> shown() const
    {
        QList<QWidget *> children;
        for (QObject *object : widget()->children()) {
            auto *w = qobject_cast<QWidget *>(object);
            if (w && !w->isWindow() && !w->inherits("QMenu") && !w->inherits("QFocusFrame") &&
                !isDecorative(w))
                children.append(w);
        }
        return children;
    }
};

// A clickable label: a link when it shows an address or a title to follow,
// a button when it shows a picture; either is pressed by the screen
// reader's action.
class ClickLabelInterface : public QAccessibleWidget
{
public:
    explicit ClickLabelInterface(ClickLabel *label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override
    {
        return label()->isLink() ? QAccessible::Link : QAccessible::Button;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value && label()->isLink())
            return label()->text();
        return QAccessibleWidget::text(type);
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        // Later, as a button's animated click: the command may open a modal
        // window, which the screen reader's call must not wait for.
        if (name == pressAction() && label()->isEnabled())
            QTimer::singleShot(0, label(), [label = label()] { Q_EMIT label->clicked(); });
        else
            QAccessibleWidget::doAction(name);
    }

private:
    ClickLabel *label() const { return static_cast<ClickLabel *>(widget()); }
};

QAccessibleInterface *programInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Only for the class the object is (the factory is asked for each of its
    // base classes in turn).
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *label = qobject_cast<ClickLabel *>(object))
        return new ClickLabelInterface(label);
    if (widget->property(DialogProperty).toBool())
        return new WithoutDecoration(widget, QAccessible::Dialog);
    if (className == QLatin1String("QWidget")) {
        for (QObject *child : widget->children())
            if (isDecorative(child))
                return new WithoutDecoration(widget);
    }
    return nullptr;
}

} // namespace

void installAccessibility()
{
    QAccessible::installFactory(programInterface);
}

void markAsDialog(QWidget *window)
{
    window->setProperty(DialogProperty, true);
}

void markAsDecorative(QWidget *picture)
{
    picture->setProperty(DecorativeProperty, true);
    picture->setAccessibleName(QString());
}

} // namespace vendaro
