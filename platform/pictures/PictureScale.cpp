/*
 * Works out a picture's fitted size and the format of its reduced copy, and fills such a copy,
 * already allocated by the caller, through Qt's smooth scaling.
 */
#include "platform/pictures/PictureScale.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QSize FittedSize(QSize picture, QSize box)
{
    const int w = picture.width(), h = picture.height();
    if (box.isEmpty() || (w <= box.width() && h <= box.height()))
        return picture;
    // The tighter side sets the scale: 400 x 300 in a 100 x 100 box takes min(0.25, 0.333) and
    // becomes 100 x 75.
    const double scale = std::min(double(box.width()) / w, double(box.height()) / h);
    return {std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale)))};
}

QImage::Format ScaledFormat(QImage::Format format)
{
    return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha
               ? QImage::Format_ARGB32_Premultiplied
               : QImage::Format_RGB32;
}

void ScaleInto(const QImage &from, QImage &to)
{
    // A band of rows at a time, so that what scaling allocates stays small; Qt's smooth
    // scaling averages over each target pixel's area when it scales down.
    constexpr qint64 BandBytes = 1024 * 1024;
    // Scaling 4000 x 3000 to 400 x 300 gives 6 target rows a band, whose 60 source rows take
    // 960,000 bytes. The outer minimum of 1 keeps the loop advancing when one target row needs
    // more.
    const int bandRows =
        std::max<int>(1, int(qint64(to.height()) * BandBytes
                             / std::max<qint64>(1, qint64(from.width()) * 4 * from.height())));
    for (int top = 0; top < to.height(); top += bandRows) {
        const int rows = std::min(bandRows, to.height() - top);
        // A band's bottom is computed as the next one's top, so no source row falls between them.
        const int fromTop = int(qint64(top) * from.height() / to.height());
        const int fromBottom = int(qint64(top + rows) * from.height() / to.height());
        const QImage band =
            from.copy(0, fromTop, from.width(), std::max(1, fromBottom - fromTop))
                .scaled(to.width(), rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(to.format());
        const qsizetype rowBytes = std::min(band.bytesPerLine(), to.bytesPerLine());
        for (int y = 0; y < rows; ++y)
            std::memcpy(to.scanLine(top + y), band.constScanLine(y), size_t(rowBytes));
    }
}
