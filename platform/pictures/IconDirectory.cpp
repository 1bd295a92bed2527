#include "platform/pictures/IconDirectory.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include <QtEndian>

#include "platform/pictures/PngHeader.h"

namespace {

constexpr int HeaderBytes = 6, EntryBytes = 16;
constexpr qint64 MostBits = 32; // a pixel, of a directory entry or a bitmap image

// Bits a pixel as a bitmap image's own header gives them.
qint64 DibBits(QByteArrayView image)
{
    if (image.size() < 16)
        return 0;
    const auto *dib = reinterpret_cast<const uchar *>(image.data());
    return qint64(qFromLittleEndian<quint16>(dib + 14))
           * std::max<qint64>(1, qFromLittleEndian<quint16>(dib + 12));
}

// The entry's colours, as the bits a pixel that many colours take (16 colours are 4 bits), or
// nothing for fields no image could have. The directory gives colours either as bits a pixel
// or as a count; where it gives neither, the image's own header says.
std::optional<double> ColourBits(const uchar *entry, QByteArrayView image)
{
    // Two 16-bit fields: their product may not fit an int.
    const qint64 bits = qint64(qFromLittleEndian<quint16>(entry + 6))
                        * std::max<qint64>(1, qFromLittleEndian<quint16>(entry + 4));
    if (bits > 0)
        return bits <= MostBits ? std::optional(double(bits)) : std::nullopt;
    if (entry[2] != 0)
        return std::log2(double(entry[2]));
    if (const std::optional<PngHeader> png = ReadPngHeader(image))
        return double(png->bitsPerPixel);
    const qint64 dibBits = DibBits(image);
    if (dibBits == 0)
        return 8.0; // a count of 0 stands for 256
    return dibBits <= MostBits ? std::optional(double(dibBits)) : std::nullopt;
}

} // namespace

IconDirectory ScanIconDirectory(qint64 fileSize, const FileBytes &bytes)
{
    IconDirectory dir;
    const QByteArray header = bytes(0, HeaderBytes);
    if (header.size() < HeaderBytes)
        return dir;
    const int claimed = qFromLittleEndian<quint16>(header.constData() + 4);
    // As many entries as the file can hold.
    const QByteArray entries =
        bytes(HeaderBytes, std::min<qint64>(EntryBytes * qint64(claimed), fileSize - HeaderBytes));
    const auto *data = reinterpret_cast<const uchar *>(entries.constData()) - HeaderBytes;
    qint64 dataStart = std::min<qint64>(fileSize, HeaderBytes + entries.size());
    // Sound before absurd, then 32 x 32 before the rest, then by colours or by area.
    std::tuple<bool, bool, double> bestRank{};
    for (int i = 0; i < claimed && HeaderBytes + EntryBytes * qint64(i + 1) <= dataStart; ++i) {
        const uchar *e = data + HeaderBytes + EntryBytes * i;
        const quint32 size = qFromLittleEndian<quint32>(e + 8);
        const quint32 offset = qFromLittleEndian<quint32>(e + 12);
        if (offset < HeaderBytes + EntryBytes * quint32(i + 1) || qint64(offset) + size > fileSize)
            break;
        dataStart = std::min<qint64>(dataStart, offset);
        dir.count = i + 1;

        const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        // Enough of the image for a PNG's header or a bitmap's depth.
        const std::optional<double> colours =
            ColourBits(e, bytes(offset, std::min<quint32>(size, 33)));
        const bool is32 = w == 32 && h == 32;
        const std::tuple<bool, bool, double> rank{colours.has_value(), is32,
                                                  is32 ? colours.value_or(0) : double(w * h)};
        if (i == 0 || rank > bestRank) {
            dir.best = i;
            dir.bestAt = offset;
            dir.bestSize = size;
            bestRank = rank;
        }
    }
    return dir;
}
