#include "platform/pictures/PlainBitmap.h"

#include <limits>

#include <QtEndian>

#include "platform/pictures/PictureBounds.h"

namespace {

template <typename T> T Field(const uchar *data, int offset)
{
    return qFromLittleEndian<T>(data + offset);
}

} // namespace

QImage DecodePlainBitmap(const QByteArray &file)
{
    constexpr int FileHeader = 14;
    if (file.size() < FileHeader + 40 || !file.startsWith("BM"))
        return {};
    const auto *data = reinterpret_cast<const uchar *>(file.constData());
    const quint32 pixelsAt = Field<quint32>(data, 10);
    const quint32 headerSize = Field<quint32>(data, 14);
    const qint32 width = Field<qint32>(data, 18);
    const qint32 height = Field<qint32>(data, 22);
    const quint16 planes = Field<quint16>(data, 26);
    const quint16 bits = Field<quint16>(data, 28);
    const quint32 compression = Field<quint32>(data, 30);
    const quint32 coloursUsed = Field<quint32>(data, 46);

    if ((headerSize != 40 && headerSize != 108 && headerSize != 124) || planes != 1
        || compression != 0 || (bits != 4 && bits != 8 && bits != 24))
        return {};
    const qint64 rows = height < 0 ? -qint64(height) : height;
    const QImage::Format format = bits == 24 ? QImage::Format_RGB32 : QImage::Format_Indexed8;
    if (width <= 0 || rows <= 0 || rows > std::numeric_limits<int>::max()
        || !MayAllocatePicture(QSize(width, int(rows)), format))
        return {};

    const int maxColours = bits == 24 ? 0 : 1 << bits;
    const int colours = bits == 24 ? 0 : (coloursUsed ? int(coloursUsed) : maxColours);
    if (coloursUsed > quint32(maxColours))
        return {};
    const qint64 paletteAt = FileHeader + qint64(headerSize);
    const qint64 stride = ((qint64(width) * bits + 31) / 32) * 4;
    if (pixelsAt < paletteAt + 4LL * colours || pixelsAt + stride * rows > file.size())
        return {};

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
