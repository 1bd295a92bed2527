#pragma once

#include <QImage>
#include <QSize>

struct BitmapFileHeader;

// The most pixels one picture may have, whatever its format.
inline constexpr qint64 MaxPicturePixels = 64LL * 1024 * 1024;

// The most pixels compressed data may claim for each of its bytes: far beyond what real
// pictures need, far below what would let a tiny file claim a huge picture.
inline constexpr qint64 MaxPixelsPerByte = 4096;

// Whether a picture of this size and format may be made: at most MaxPicturePixels, and no more
// bytes than the image reader's allocation limit, which a target made before the reader runs
// would escape.
bool MayAllocatePicture(QSize size, QImage::Format format);

// Whether a file can fill the picture its header claims, known before anything of that size is
// allocated: every row of an uncompressed bitmap must be in its file, and compressed data may
// claim at most MaxPixelsPerByte pixels a byte.
bool BitmapFileCanFill(const BitmapFileHeader &header, qint64 fileSize);
bool CompressedDataCanFill(qint64 width, qint64 height, qint64 dataBytes);
