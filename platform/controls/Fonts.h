#pragma once

#include <QFont>
#include <QString>

// A font of a character height in pixels. The family is handed over unchanged and the
// nearest installed face is used; "System" is the application's default family.
QFont PixelFont(const QString &family, int pixelHeight, bool bold = false);

// "System" in the main window: the default face's own narrow cut, so that the status panel's
// 167 pixels show a count of five digits whole, where today's default faces are wider than
// the old System font was.
inline constexpr char NarrowSystemFamily[] = "DejaVu Sans Condensed";

// A size in points as pixels, at the design's 120 pixels per inch, which are logical pixels
// here: 8 points are 13 pixels.
int PointsToPixels(int points);
