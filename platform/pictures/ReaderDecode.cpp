#include "platform/pictures/ReaderDecode.h"

#include <limits>

#include <QImageReader>

#include "platform/pictures/PictureBounds.h"

namespace {

// The size the reader will give: it reports a bitmap stored from the top down with a
// negative height.
QSize StoredSize(QSize claimed)
{
    const qint64 rows = qAbs(qint64(claimed.height()));
    if (claimed.width() <= 0 || rows == 0 || rows > std::numeric_limits<int>::max())
        return {};
    return {claimed.width(), int(rows)};
}

} // namespace

QImage DecodeWithReader(QIODevice &data, const char *format, int index)
{
    data.seek(0);
    QImageReader reader(&data, format);
    reader.setAutoDetectImageFormat(false);
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    const QSize size = StoredSize(reader.size());
    const QImage::Format kind = reader.imageFormat();
    // The reader applies its allocation limit only to a target it makes itself, and leaves
    // that one uncleared.
    if (!MayAllocatePicture(size, kind))
        return {};
    QImage image(size, kind);
    if (image.isNull())
        return {};
    image.fill(0);
    if (!reader.read(&image))
        return {};
    return image;
}
