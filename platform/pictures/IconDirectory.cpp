#include "platform/pictures/IconDirectory.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

#include <QtEndian>

#include "platform/pictures/BitmapHeader.h"
#include "platform/pictures/PngHeader.h"

namespace {

constexpr int HeaderBytes = 6, EntryBytes = 16;
constexpr qint64 MostBits = 32; // a pixel, of a directory entry or a bitmap image
// Enough of an image for a PNG's header or a bitmap's information header.
constexpr quint32 ImageHeadBytes = 40;

// The bits a pixel of an image as its own header gives them, or nothing when its first bytes
// are neither a PNG's header nor a bitmap's sound information header. A PNG's are its channels
// (alpha among them, as a bitmap's 32 bits count theirs) of 8 bits at most, as it is shown.
std::optional<int> OwnBits(QByteArrayView head)
{
    if (IsPng(head)) {
        const std::optional<PngHeader> png = ReadPngHeader(head);
        return png ? std::optional(png->channels * std::min(png->depth, 8)) : std::nullopt;
    }
    const std::optional<BitmapInfo> info = ReadBitmapInfo(head);
    return info && info->Sound() ? std::optional(int(info->bits)) : std::nullopt;
}

// The entry's colours, as the bits a pixel that many colours take (16 colours are 4 bits), or
// nothing for fields no image could have. The directory gives colours either as bits a pixel
// or as a count; where it gives neither, the image's own header says.
std::optional<double> ColourBits(const uchar *entry, int ownBits)
{
    // Two 16-bit fields: their product may not fit an int.
    const qint64 bits = qint64(qFromLittleEndian<quint16>(entry + 6))
                        * std::max<qint64>(1, qFromLittleEndian<quint16>(entry + 4));
    if (bits == 0 && entry[2] != 0)
        return std::log2(double(entry[2]));
    const qint64 given = bits > 0 ? bits : ownBits;
    return given > 0 && given <= MostBits ? std::optional(double(given)) : std::nullopt;
}

// Sound before absurd, then 32 x 32 before the rest, then the largest, then by colours.
using Rank = std::tuple<bool, bool, qint64, double>;

Rank RankOf(const uchar *entry, int ownBits)
{
    const int w = entry[0] ? entry[0] : 256, h = entry[1] ? entry[1] : 256;
    const std::optional<double> colours = ColourBits(entry, ownBits);
    return {colours.has_value(), w == 32 && h == 32, qint64(w) * h, colours.value_or(0)};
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
    qint64 dataStart = std::min<qint64>(fileSize, HeaderBytes + entries.size());
    Rank best{};
    for (int i = 0; i < claimed && HeaderBytes + EntryBytes * qint64(i + 1) <= dataStart; ++i) {
        const auto *e = reinterpret_cast<const uchar *>(entries.constData()) + EntryBytes * i;
        const quint32 size = qFromLittleEndian<quint32>(e + 8);
        const quint32 offset = qFromLittleEndian<quint32>(e + 12);
        // An image that is not in the file, or does not begin as one, is passed over.
        if (offset < HeaderBytes + EntryBytes * quint32(i + 1) || qint64(offset) + size > fileSize)
            continue;
        const QByteArray image = bytes(offset, std::min(size, ImageHeadBytes));
        const std::optional<int> ownBits = OwnBits(image);
        if (!ownBits)
            continue;
        dataStart = std::min<qint64>(dataStart, offset);
        const Rank rank = RankOf(e, *ownBits);
        if (dir.count++ == 0 || rank > best) {
            dir.best = i;
            dir.bestAt = offset;
            dir.bestSize = size;
            best = rank;
        }
    }
    return dir;
}
