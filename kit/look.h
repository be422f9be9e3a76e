// The program's look: its fonts, and what readies a window built
// from its form for display (fonts, buttons, fields, label sizes).
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;
class QStyle;

namespace vendaro
{

// Makes Tahoma (the system's, or Wine's where the system has none) the
// program's font, 8 pt at 96 dots per inch (11 pixels), and maps Lucida
// Console to faces of the same metrics where the system has none: Wine's
// Courier at 10 points (the editor), a monospace face at other sizes.
void installApplicationFonts();

// A font as the windows draw it: a size given in points becomes the pixel
// height it has at 96 dots per inch, a bold Tahoma drawn by thickening the
// regular face gets the width of the real bold face, and Lucida Console at
// 10 points becomes Wine's Courier beyond Windows.
QFont windowFont(QFont font);

// The application's style: Windows' group boxes and page controls on Qt's
// own style.
QStyle *newProgramStyle();

// Readies a window built from its form: fonts given in points become the
// pixel heights they have at 96 dots per inch, and Enter and Space press the
// focused push button (no button is a default or cancel button).
void prepareWindow(QWidget *window);

// The contrast of two colours as WCAG reckons it, from 1 to 21.
double contrastRatio(const QColor &a, const QColor &b);

// Makes a label one line as large as its text, with its baseline where
// Windows draws it (for Tahoma one em below the label's top), or else with
// room above the text for the accents of capital letters.
void fitLabelToText(QLabel *label);

} // namespace vendaro
