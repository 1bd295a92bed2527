#include "platform/pictures/ReaderDecode.h"

#include <limits>

#include <QImageReader>

#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureBounds.h"
#include "platform/pictures/PictureLog.h"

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

QImage DecodeWithReader(QIODevice &data, const char *format, const QString &path, int index,
                        ReadMemory *memory)
{
    data.seek(0);
    QImageReader reader(&data, format);
    reader.setAutoDetectImageFormat(false);
    if (index > 0 && !reader.jumpToImage(index)) {
        qCDebug(lcPictures, "%s: bad header: no image %d", qPrintable(path), index);
        return {};
    }
    const QSize size = StoredSize(reader.size());
    const QImage::Format kind = reader.imageFormat();
    if (!size.isValid() || kind == QImage::Format_Invalid) {
        qCDebug(lcPictures, "%s: bad header", qPrintable(path));
        return {};
    }
    // The reader applies its allocation limit only to a target it makes itself, and leaves
    // that one uncleared.
    QImage image;
    if (MayAllocatePicture(size, kind))
        image = memory ? memory->NewPicture(size, kind) : QImage(size, kind);
    if (image.isNull()) {
        qCDebug(lcPictures, "%s: too large: %d x %d", qPrintable(path), size.width(),
                size.height());
        return {};
    }
    image.fill(0);
    if (!reader.read(&image)) {
        qCDebug(lcPictures, "%s: decoder error: %s", qPrintable(path),
                qPrintable(reader.errorString()));
        return {};
    }
    return image;
}
