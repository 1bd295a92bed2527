#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// The contrast ratio of two colours, 1 to 21, as the accessibility guidelines measure it.
double ContrastRatio(QColor a, QColor b);

// Draws the keyboard's focus frame along the inside of rect: the highlight colour, moved
// toward black or white until it stands out from the background at 3 : 1 or more.
void DrawFocusFrame(QPainter &painter, QRect rect, QColor highlight, QColor background);
