#include "platform/pictures/PictureBounds.h"

#include <QImageReader>

bool MayAllocatePicture(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid
        || qint64(size.width()) * size.height() > MaxPicturePixels)
        return false;
    const qint64 rowBytes =
        (qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    return limit == 0 || rowBytes * size.height() <= limit;
}
