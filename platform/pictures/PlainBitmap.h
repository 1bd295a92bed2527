#pragma once

#include <QByteArray>
#include <QImage>

// Decodes the commonest bitmaps itself: uncompressed, 4, 8 or 24 bits a pixel, a Windows
// header, every pixel present. It gives the same image as Qt's reader, without the lock that
// Qt's reader takes for every picture, which keeps small pictures from decoding in parallel.
// Anything else gives a null image, and the caller falls back to Qt's reader.
QImage DecodePlainBitmap(const QByteArray &file);
