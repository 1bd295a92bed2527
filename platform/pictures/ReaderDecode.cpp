/*
 * Decodes one picture through QImageReader in a fixed order: the header's size and format, the
 * size limit, the caller's target, then the pixels.
 */
#include "platform/pictures/ReaderDecode.h"

#include <QImageReader>

#include "platform/pictures/PictureBounds.h"
#include "platform/pictures/PictureLog.h"

QImage DecodeWithReader(QIODevice &data, const char *format, const QString &path,
                        const DecodeTarget &make)
{
    data.seek(0);
    QImageReader reader(&data, format);
    // With detection on, the reader could choose another decoder from the content.
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    const QImage::Format kind = reader.imageFormat();
    if (size.isEmpty() || kind == QImage::Format_Invalid) {
        qCDebug(lcPictures, "%s: bad header", qPrintable(path));
        return {};
    }
    // The reader applies its allocation limit only to a target it makes itself, and leaves
    // that one uncleared.
    QImage image;
    if (MayAllocatePicture(size, kind))
        image = make(size, kind);
    // Reached by both refusals, the limit's and the caller's.
    if (image.isNull()) {
        qCDebug(lcPictures, "%s: too large: %d x %d", qPrintable(path), size.width(),
                size.height());
        return {};
    }
    image.fill(0);
    if (!reader.read(&image)) {
        qCDebug(lcPictures, "%s: decoder error: %s", qPrintable(path),
                qPrintable(reader.errorString()));
        // The partly filled image is given up, so a caller gets a whole picture or none.
        return {};
    }
    return image;
}
