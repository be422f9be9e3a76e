#include "kit/clicklabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vendaro
{

void ClickLabel::setLink(bool link)
{
    m_link = link;
    // Reached by Tab, but a click leaves the focus where it was, as on a
    // label: Enter then still presses the button that had it.
    setFocusPolicy(link ? Qt::TabFocus : Qt::NoFocus);
    update();
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pointerStayed = true;
    }
    event->accept();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt pairs two presses by their time and place alone.
    m_pressed = event->button() == Qt::LeftButton && !m_pointerStayed;
    m_pointerStayed = m_pressed;
    event->accept();
}

void ClickLabel::leaveEvent(QEvent *event)
{
    m_pointerStayed = false;
    QLabel::leaveEvent(event);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressed, false))
        return;
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (m_link && event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        if (!event->isAutoRepeat())
            Q_EMIT clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

// Windows' dotted focus frame, here in the text's own colour, which reads on
// the label's background as the text does.
void ClickLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!m_link || !hasFocus())
        return;
    QPainter painter(this);
    QPen pen(palette().color(foregroundRole()), 1, Qt::DotLine);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace vendaro
