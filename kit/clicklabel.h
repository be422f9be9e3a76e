// A label that acts when it is clicked.
#pragma once

#include <QLabel>

namespace vendaro
{

// Emits clicked() when the left button is pressed and released over it. The
// second press of a double-click is no new press, so a double-click is one
// click; unless the pointer left the label between the two presses (the
// first opened a window over it, which was closed again): that press is a
// click of its own.
//
// A link (setLink) is also a tab stop: Enter and Space click it, and while
// it has the focus a dotted frame in its text colour is drawn round it.
// Screen readers see a link, or else a button (kit/accessibility.cpp).
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    void setLink(bool link);
    bool isLink() const { return m_link; }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_pressed = false;
    // A press was seen and the pointer has stayed over the label since.
    bool m_pointerStayed = false;
    bool m_link = false;
};

} // namespace vendaro
