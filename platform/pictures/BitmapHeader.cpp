#include "platform/pictures/BitmapHeader.h"

#include <QtEndian>

namespace {

template <typename T> T Field(QByteArrayView bytes, int offset)
{
    return qFromLittleEndian<T>(bytes.data() + offset);
}

} // namespace

bool BitmapInfo::Compressed() const
{
    // OS/2 numbers 1-D Huffman 3, like bit fields, which take 16 to 32 bits, and RLE24 4,
    // like JPEG.
    enum { RunLength8 = 1, RunLength4 = 2, Huffman = 3, Jpeg = 4, Png = 5 };
    return compression == RunLength8 || compression == RunLength4 || compression == Jpeg
           || compression == Png || (compression == Huffman && bits == 1);
}

bool BitmapInfo::Sound() const
{
    // The OS/2 2.x headers may end after any of their fields.
    const bool knownSize = headerSize == 12 || (headerSize >= 16 && headerSize <= 64)
                           || headerSize == 108 || headerSize == 124;
    return knownSize && planes == 1 && width > 0 && height != 0;
}

std::optional<BitmapInfo> ReadBitmapInfo(QByteArrayView info)
{
    if (info.size() < 4)
        return std::nullopt;
    BitmapInfo h;
    h.headerSize = Field<quint32>(info, 0);
    // The old 12-byte header has 16-bit sizes and no compression; every later one begins
    // with the same fields, and ends where its size says.
    if (h.headerSize == 12 && info.size() >= 12) {
        h.width = Field<quint16>(info, 4);
        h.height = Field<quint16>(info, 6);
        h.planes = Field<quint16>(info, 8);
        h.bits = Field<quint16>(info, 10);
        return h;
    }
    if (h.headerSize < 16 || info.size() < std::min<qint64>(h.headerSize, 40))
        return std::nullopt;
    h.width = Field<qint32>(info, 4);
    h.height = Field<qint32>(info, 8);
    h.planes = Field<quint16>(info, 12);
    h.bits = Field<quint16>(info, 14);
    if (h.headerSize >= 20)
        h.compression = Field<quint32>(info, 16);
    if (h.headerSize >= 36)
        h.coloursUsed = Field<quint32>(info, 32);
    return h;
}

std::optional<BitmapFileHeader> ReadBitmapFileHeader(QByteArrayView file)
{
    if (file.size() < BitmapFileHeaderBytes || !file.startsWith("BM"))
        return std::nullopt;
    const std::optional<BitmapInfo> info = ReadBitmapInfo(file.sliced(BitmapFileHeaderBytes));
    if (!info)
        return std::nullopt;
    return BitmapFileHeader{Field<quint32>(file, 10), *info};
}
