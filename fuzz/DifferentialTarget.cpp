#include <cstdlib>
#include <optional>

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include "fuzz/ScratchFile.h"
#include "fuzz/Targets.h"
#include "platform/pictures/PictureFile.h"

namespace {

struct Layout {
    qint64 pixelsAt = 0;
    bool runLength = false;
};

bool ByteMask(quint32 mask)
{
    return mask == 0xff || mask == 0xff00 || mask == 0xff0000 || mask == 0xff000000;
}

// The bitmaps Qt's reader reads as the format means them: a 40-byte header, 8-bit channels,
// uncompressed, 32-bit bit fields of whole bytes, or RLE8 and RLE4 stored from the bottom up,
// a colour table of every index the depth can hold and the pixels right after it. Qt widens
// short channels by a shift, drops wide ones, makes alpha of a 32-bit file's unused byte and of
// short alpha masks, paints skipped run-length pixels as colour 0 and reads OS/2 files with
// short tables late: none of those is compared.
std::optional<Layout> QtReadsRightly(QByteArrayView bytes)
{
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const auto *d = reinterpret_cast<const uchar *>(bytes.data());
    const qint32 height = qFromLittleEndian<qint32>(d + 22);
    const quint16 bits = qFromLittleEndian<quint16>(d + 28);
    const quint32 compression = qFromLittleEndian<quint32>(d + 30);
    const quint32 used = qFromLittleEndian<quint32>(d + 46);
    if (qFromLittleEndian<quint32>(d + 14) != 40 || qFromLittleEndian<quint16>(d + 26) != 1
        || qFromLittleEndian<qint32>(d + 18) <= 0 || height == 0)
        return std::nullopt;
    qint64 before = 54;
    Layout layout;
    if (compression == 0 && (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32)) {
    } else if (compression == 3 && bits == 32 && bytes.size() >= 66) {
        const quint32 r = qFromLittleEndian<quint32>(d + 54),
                      g = qFromLittleEndian<quint32>(d + 58),
                      b = qFromLittleEndian<quint32>(d + 62);
        if (!ByteMask(r) || !ByteMask(g) || !ByteMask(b) || r == g || g == b || r == b)
            return std::nullopt;
        before += 12;
    } else if (((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) && height > 0) {
        layout.runLength = true;
    } else {
        return std::nullopt;
    }
    if (bits <= 8) {
        if (used != 0 && used != 1u << bits)
            return std::nullopt;
        before += 4 << bits;
    } else if (used != 0) {
        return std::nullopt;
    }
    if (qFromLittleEndian<quint32>(d + 10) != before)
        return std::nullopt;
    layout.pixelsAt = before;
    return layout;
}

// Run-length data that keeps to the rules: every run and move within the picture, and an end
// of the bitmap before the data ends. Qt's reader goes its own way on any other.
bool WellFormedRuns(QByteArrayView bytes, qint64 at, qint64 width, qint64 height, int bits)
{
    const auto *d = reinterpret_cast<const uchar *>(bytes.data());
    qint64 x = 0, y = 0;
    while (at + 2 <= bytes.size()) {
        const int count = d[at], value = d[at + 1];
        at += 2;
        if (count > 0) {
            x += count;
        } else if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (at + 2 > bytes.size())
                return false;
            x += d[at];
            y += d[at + 1];
            at += 2;
        } else {
            const qint64 data = bits == 8 ? value : (value + 1) / 2;
            at += data + data % 2;
            x += value;
            if (at > bytes.size())
                return false;
        }
        if (x > width || y >= height)
            return false;
    }
    return false;
}

} // namespace

QString FuzzBitmapAgainstQt(QByteArrayView bytes)
{
    const std::optional<Layout> layout = QtReadsRightly(bytes);
    if (!layout)
        return {};
    const auto *d = reinterpret_cast<const uchar *>(bytes.data());
    const qint64 width = qFromLittleEndian<qint32>(d + 18);
    const qint64 rows = std::abs(qint64(qFromLittleEndian<qint32>(d + 22)));
    const int bits = qFromLittleEndian<quint16>(d + 28);
    if (layout->runLength && !WellFormedRuns(bytes, layout->pixelsAt, width, rows, bits))
        return {};
    const ScratchFile file(QStringLiteral("bmp"), bytes);
    const QImage ours = ReadPictureFile(file.Path());
    QByteArray copy = bytes.toByteArray();
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    const QImage theirs = reader.read();
    if (theirs.isNull())
        return {};
    if (ours.isNull()) {
        // A damaged file that Qt still reads in part may be blank; a whole one may not.
        const qint64 stride = (width * bits + 31) / 32 * 4;
        if (layout->runLength || layout->pixelsAt + rows * stride > bytes.size())
            return {};
        return QStringLiteral("blank, where Qt's reader reads %1 x %2")
            .arg(theirs.width())
            .arg(theirs.height());
    }
    if (ours.size() != theirs.size())
        return QStringLiteral("%1 x %2, where Qt's reader reads %3 x %4")
            .arg(ours.width())
            .arg(ours.height())
            .arg(theirs.width())
            .arg(theirs.height());
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = theirs.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Pixels a run-length file never writes are ours to leave transparent.
            if (p == q || (layout->runLength && qAlpha(p) == 0))
                continue;
            return QStringLiteral("(%1, %2) is %3, where Qt's reader reads %4")
                .arg(x)
                .arg(y)
                .arg(p, 8, 16, QLatin1Char('0'))
                .arg(q, 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}
