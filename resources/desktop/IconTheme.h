#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The program's icon for the desktop's icon theme, made from its pixel art so that the two
// never drift apart.

// The sizes the theme is given, in pixels a side.
inline const QList<int> ThemeSizes = {16, 32, 48, 64, 128, 256};

// The art at size x size without blurring: each pixel takes the art's pixel under its centre,
// so whole multiples repeat every pixel alike.
QImage ScaledArt(const QImage &art, int size);

// The art as SVG: each row's runs of one colour as rectangles, one path per colour, the
// transparent pixels left out.
QString ArtSvg(const QImage &art);
