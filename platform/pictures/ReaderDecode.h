#pragma once

#include <functional>

#include <QIODevice>
#include <QImage>

// Makes the picture a decode fills, of the size and format the header gave; a null image
// refuses the picture. It must hold the only reference to its pixels, or the reader copies
// them rather than decode into them.
using DecodeTarget = std::function<QImage(QSize size, QImage::Format format)>;

// Decodes data from its start with Qt's reader for format (only PNG is ever asked for), never
// guessed from the content, into the picture that make gives. The picture is cleared before
// the reader runs, so that pixels the data never sets are transparent, never left-over memory,
// and a picture beyond MayAllocatePicture is refused before make is asked. Returns a null
// image on any failure, and logs why under the file's path. Safe to call from any thread.
QImage DecodeWithReader(QIODevice &data, const char *format, const QString &path,
                        const DecodeTarget &make);
