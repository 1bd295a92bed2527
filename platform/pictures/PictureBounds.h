#pragma once

#include <QImage>
#include <QSize>

// The most pixels one picture may have, whatever its format.
inline constexpr qint64 MaxPicturePixels = 64LL * 1024 * 1024;

// Whether a picture of this size and format may be made: at most MaxPicturePixels, and no more
// bytes than the image reader's allocation limit, which a target made before the reader runs
// would escape.
bool MayAllocatePicture(QSize size, QImage::Format format);
