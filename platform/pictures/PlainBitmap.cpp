#include "platform/pictures/PlainBitmap.h"

#include <limits>

#include "platform/pictures/BitmapHeader.h"
#include "platform/pictures/PictureBounds.h"

QImage DecodePlainBitmap(const QByteArray &file)
{
    const std::optional<BitmapFileHeader> header = ReadBitmapFileHeader(file);
    if (!header)
        return {};
    const BitmapInfo &info = header->info;
    const qint32 width = info.width, height = info.height;
    const quint16 bits = info.bits;
    if ((info.headerSize != 40 && info.headerSize != 108 && info.headerSize != 124)
        || info.planes != 1 || info.compression != 0 || (bits != 4 && bits != 8 && bits != 24))
        return {};
    const qint64 rows = info.Rows();
    const QImage::Format format = bits == 24 ? QImage::Format_RGB32 : QImage::Format_Indexed8;
    if (width <= 0 || rows <= 0 || rows > std::numeric_limits<int>::max()
        || !MayAllocatePicture(QSize(width, int(rows)), format))
        return {};

    const int maxColours = bits == 24 ? 0 : 1 << bits;
    if (info.coloursUsed > quint32(maxColours))
        return {};
    const int colours = info.coloursUsed ? int(info.coloursUsed) : maxColours;
    const qint64 paletteAt = BitmapFileHeaderBytes + qint64(info.headerSize);
    const qint64 pixelsAt = header->pixelsAt;
    const qint64 stride = info.Stride();
    if (pixelsAt < paletteAt + 4LL * colours || pixelsAt + stride * rows > file.size())
        return {};

    const auto *data = reinterpret_cast<const uchar *>(file.constData());
    QImage image(width, int(rows), format);
    if (image.isNull())
        return {};
    if (colours) {
        QList<QRgb> table(colours);
        for (int i = 0; i < colours; ++i) {
            const uchar *bgr = data + paletteAt + 4 * i;
            table[i] = qRgb(bgr[2], bgr[1], bgr[0]);
        }
        image.setColorTable(table);
    }

    for (qint64 row = 0; row < rows; ++row) {
        // Rows are stored from the bottom up unless the height is negative.
        const uchar *in = data + pixelsAt + stride * row;
        uchar *out = image.scanLine(int(height < 0 ? row : rows - 1 - row));
        switch (bits) {
        case 4:
            for (qint32 x = 0; x < width; ++x)
                out[x] = x % 2 ? in[x / 2] & 0x0f : in[x / 2] >> 4;
            break;
        case 8:
            std::copy(in, in + width, out);
            break;
        default: {
            auto *pixels = reinterpret_cast<QRgb *>(out);
            for (qint32 x = 0; x < width; ++x, in += 3)
                pixels[x] = qRgb(in[2], in[1], in[0]);
        }
        }
    }
    return image;
}
