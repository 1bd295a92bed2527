#pragma once

#include <QIODevice>
#include <QImage>

class ReadMemory;

// Decodes data from its start with Qt's reader for format (only PNG is ever asked for), never
// guessed from the content. The target is made and cleared before the reader runs, so that
// pixels the data never sets are transparent, never left-over memory, and a picture beyond
// MayAllocatePicture is refused before anything of its size is allocated. Returns a null image
// on any failure, and logs why under the file's path. The picture is made in memory, when
// given. Safe to call from any thread.
QImage DecodeWithReader(QIODevice &data, const char *format, const QString &path,
                        ReadMemory *memory = nullptr);
