// The palettes the windows are looked at on: the light one of the
// application's style, GTK's Adwaita-dark as Qt's GTK theme passes it on,
// and the two high-contrast ones of Windows.
#pragma once

#include <QApplication>
#include <QPalette>
#include <QStyle>

namespace testing
{

inline QPalette darkPalette()
{
    // GTK's Adwaita-dark as Qt's GTK platform theme passes it on.
    QPalette p(QColor(53, 53, 53), QColor(53, 53, 53));
    const QColor text(238, 238, 236);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                      QPalette::BrightText, QPalette::ToolTipText})
        p.setColor(role, text);
    p.setColor(QPalette::Base, QColor(45, 45, 45));
    p.setColor(QPalette::AlternateBase, QColor(60, 60, 60));
    p.setColor(QPalette::Highlight, QColor(21, 83, 158));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(53, 132, 228));
    p.setColor(QPalette::ToolTipBase, QColor(30, 30, 30));
    p.setColor(QPalette::PlaceholderText, QColor(145, 145, 144));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(145, 145, 144));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(145, 145, 144));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(145, 145, 144));
    return p;
}

inline QPalette highContrast(const QColor &ground, const QColor &ink, const QColor &highlight,
                             const QColor &highlightedText)
{
    QPalette p(ink, ground, ground, ink, ink, ink, ink, ground, ground);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlightedText);
    p.setColor(QPalette::Link, highlight);
    p.setColor(QPalette::ToolTipBase, ground);
    p.setColor(QPalette::ToolTipText, ink);
    p.setColor(QPalette::PlaceholderText, ink);
    return p;
}

inline QPalette paletteNamed(const QString &name)
{
    if (name == QLatin1String("dark"))
        return darkPalette();
    if (name == QLatin1String("white on black"))
        return highContrast(Qt::black, Qt::white, QColor(26, 235, 255), Qt::black);
    if (name == QLatin1String("black on white"))
        return highContrast(Qt::white, Qt::black, QColor(55, 0, 110), Qt::white);
    return QApplication::style()->standardPalette();
}

} // namespace testing
