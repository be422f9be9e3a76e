// A label that acts when it is clicked.
#pragma once

#include <QLabel>

namespace vendaro
{

// Emits clicked() when the left button is pressed and released over it. The
// second press of a double-click is no new press, so a double-click is one
// click.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

} // namespace vendaro
