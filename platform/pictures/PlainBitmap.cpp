/*
 * Reads uncompressed bitmaps of 4, 8 and 24 bits straight from their bytes. Read checks the
 * header's sizes and offsets against the bytes at hand and makes a PlainBitmap only when they fit,
 * so the decoding methods index the data without checks of their own. DecodePlainBitmap joins the
 * steps for a whole file: Read, an image of that size and format, the colours, then the rows.
 */
#include "platform/pictures/PlainBitmap.h"

#include <limits>

#include <QtEndian>

#include "platform/pictures/BitmapHeader.h"
#include "platform/pictures/PictureBounds.h"

std::optional<PlainBitmap> PlainBitmap::Read(const uchar *head, qint64 headSize, qint64 fileSize)
{
    const std::optional<BitmapFileHeader> header =
        ReadBitmapFileHeader(QByteArrayView(head, headSize));
    if (!header)
        return std::nullopt;
    const BitmapInfo &info = header->info;
    const qint32 width = info.width;
    const quint16 bits = info.bits;
    if ((info.headerSize != 40 && info.headerSize != 108 && info.headerSize != 124)
        || info.planes != 1 || info.compression != 0 || (bits != 4 && bits != 8 && bits != 24))
        return std::nullopt;
    const qint64 rows = info.Rows();
    const QImage::Format format = bits == 24 ? QImage::Format_RGB32 : QImage::Format_Indexed8;
    // The row count stays in 64 bits until it is known to fit an int, which the casts here and
    // below rely on.
    if (width <= 0 || rows <= 0 || rows > std::numeric_limits<int>::max()
        || !MayAllocatePicture(QSize(width, int(rows)), format))
        return std::nullopt;

    const int maxColours = bits == 24 ? 0 : 1 << bits;
    if (info.coloursUsed > quint32(maxColours))
        return std::nullopt;
    // A count of 0 stands for the full table: 16 colours for 4 bits, 256 for 8 bits, none for 24.
    const int colours = info.coloursUsed ? int(info.coloursUsed) : maxColours;
    const qint64 coloursAt = BitmapFileHeaderBytes + qint64(info.headerSize);
    const qint64 pixelsAt = header->pixelsAt;
    const qint64 stride = info.Stride();
    // The table must end before the pixels begin and within head, and the last row within the
    // file. With a 40-byte header and 256 colours the table runs from byte 54 to byte 1078.
    if (pixelsAt < coloursAt + 4LL * colours || coloursAt + 4LL * colours > headSize
        || pixelsAt + stride * rows > fileSize)
        return std::nullopt;

    PlainBitmap bitmap;
    bitmap.m_width = width;
    bitmap.m_rows = int(rows);
    bitmap.m_topDown = info.height < 0;
    bitmap.m_bits = bits;
    bitmap.m_colours = colours;
    bitmap.m_coloursAt = coloursAt;
    bitmap.m_rowsAt = pixelsAt;
    bitmap.m_rowBytes = stride;
    return bitmap;
}

QImage::Format PlainBitmap::Format() const
{
    return m_bits == 24 ? QImage::Format_RGB32 : QImage::Format_Indexed8;
}

void PlainBitmap::DecodeColours(const uchar *head, QImage &target) const
{
    if (m_colours == 0)
        return;
    QList<QRgb> table(m_colours);
    for (int i = 0; i < m_colours; ++i) {
        const uchar *bgr = head + m_coloursAt + 4 * i;
        table[i] = qRgb(bgr[2], bgr[1], bgr[0]);
    }
    target.setColorTable(table);
}

void PlainBitmap::DecodeRows(const uchar *rows, int first, int count, QImage &target) const
{
    // One detach for all the rows, not one a row.
    uchar *const lines = target.bits();
    const qsizetype lineBytes = target.bytesPerLine();
    for (int row = first; row < first + count; ++row, rows += m_rowBytes) {
        // Rows are stored from the bottom up unless the height is negative.
        const uchar *in = rows;
        uchar *out = lines + lineBytes * (m_topDown ? row : m_rows - 1 - row);
        switch (m_bits) {
        case 4:
            // The high half comes first: pixel 4 is the upper half of byte 2, pixel 5 the lower.
            for (int x = 0; x < m_width; ++x)
                out[x] = x % 2 ? in[x / 2] & 0x0f : in[x / 2] >> 4;
            break;
        case 8:
            std::copy(in, in + m_width, out);
            break;
        default: {
            auto *pixels = reinterpret_cast<QRgb *>(out);
            // Blue, green and red read as one little-endian word; the byte after them is the
            // next pixel's, except after the last.
            int x = 0;
            for (; x < m_width - 1; ++x, in += 3)
                pixels[x] = 0xff000000u | (qFromLittleEndian<quint32>(in) & 0x00ffffffu);
            // Built from its own three bytes: a row of 4 pixels takes 12 bytes, so a four-byte
            // read at byte 9 would leave the row.
            pixels[x] = qRgb(in[2], in[1], in[0]);
        }
        }
    }
}

QImage DecodePlainBitmap(const QByteArray &file)
{
    const auto *data = reinterpret_cast<const uchar *>(file.constData());
    const std::optional<PlainBitmap> bitmap = PlainBitmap::Read(data, file.size(), file.size());
    if (!bitmap)
        return {};
    QImage image(bitmap->Size(), bitmap->Format());
    if (image.isNull())
        return {};
    bitmap->DecodeColours(data, image);
    bitmap->DecodeRows(data + bitmap->RowsAt(), 0, bitmap->Rows(), image);
    return image;
}
