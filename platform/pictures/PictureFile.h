#pragma once

#include <QImage>
#include <QString>

// Reads a picture file: ".bmp" as a bitmap, ".ico" as an icon (or a PNG, which many icon
// files are), letter case ignored; nothing else is ever decoded. Only a regular file is
// opened: a FIFO or device named like a picture never is. Returns a null image on any
// failure. Safe to call from any thread.
QImage ReadPictureFile(const QString &path);
