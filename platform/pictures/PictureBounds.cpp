/*
 * Checks by arithmetic alone, before pixels are allocated, whether a picture's size is within the
 * limits and whether its file has enough data for it.
 */
#include "platform/pictures/PictureBounds.h"

#include <limits>

#include <QImageReader>

#include "platform/pictures/BitmapHeader.h"

bool MayAllocatePicture(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid
        || qint64(size.width()) * size.height() > MaxPicturePixels)
        return false;
    const qint64 rowBytes =
        (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    // In mebibytes; 0 means that the reader has no limit.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    return limit == 0 || rowBytes * size.height() <= limit;
}

bool BitmapFileCanFill(const BitmapFileHeader &header, qint64 fileSize)
{
    const BitmapInfo &info = header.info;
    const qint64 data = fileSize - header.pixelsAt;
    if (info.Compressed())
        return CompressedDataCanFill(info.width, info.Rows(), data);
    // Divided, since the product of the header's fields may not fit 64 bits.
    const qint64 stride = info.Stride();
    return stride == 0 || info.Rows() <= data / stride;
}

bool CompressedDataCanFill(qint64 width, qint64 height, qint64 dataBytes)
{
    if (width <= 0 || height <= 0)
        return true; // nothing to allocate: the decoder refuses it
    // The product below would overflow; that much data fills any picture.
    if (dataBytes > std::numeric_limits<qint64>::max() / MaxPixelsPerByte)
        return true;
    // For 10 bytes and a width of 1000, 40960 / 1000 allows 40 rows.
    return height <= MaxPixelsPerByte * dataBytes / width;
}
