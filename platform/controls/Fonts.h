#pragma once

#include <QFont>
#include <QString>

// A font of a character height in pixels. The family is handed over unchanged and the
// nearest installed face is used; "System" is the application's default family.
QFont PixelFont(const QString &family, int pixelHeight, bool bold = false);

// A size in points as pixels, at the design's 120 pixels per inch, which are logical pixels
// here: 8 points are 13 pixels.
int PointsToPixels(int points);
