#pragma once

#include <QImage>
#include <QString>

// Pictures compared with the pixels a file means, each difference described with its place and
// count; empty when every pixel is right.

// decoded against expected (ARGB32, not premultiplied), compared as ARGB32 not premultiplied;
// where expected is transparent, only the alpha counts.
QString PixelDifference(const QImage &decoded, const QImage &expected);

// What screen shows at the picture's place against expected painted over background, as
// source-over blending means it: exact where expected is opaque or transparent, within 1 level
// where it is partly transparent (Qt's blending rounds).
QString PaintedDifference(const QImage &screen, QPoint at, const QImage &expected, QRgb background);
