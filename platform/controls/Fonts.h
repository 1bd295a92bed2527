#pragma once

#include <QFont>
#include <QString>

// A font of a character height in pixels. The family is handed over unchanged and the
// nearest installed face is used; "System" is the application's default family.
QFont PixelFont(const QString &family, int pixelHeight, bool bold = false);
