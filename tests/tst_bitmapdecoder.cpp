// The bitmap decoder against pixels known before any decoder ran: each fixture is written here,
// byte by byte, from a pixel array, and the decoded picture must be that array exactly.

#include <bit>
#include <cmath>
#include <functional>

#include <QtEndian>
#include <QtTest>

#include "Corpus.h"
#include "LargestAllocation.h"
#include "Sandbox.h"
#include "platform/pictures/PictureFile.h"

namespace {

using Pixel = std::function<QRgb(int x, int y)>;
using Value = std::function<quint64(int x, int y)>;

// What a bitmap's information header says.
struct Info {
    // Headers lays out the header by this size: 12 gives the short form with 16-bit dimensions,
    // and other sizes are cut or padded with zeros to fit.
    int size = 40;
    int width = 1, height = 1; // a negative height for rows stored from the top down
    int bits = 24;
    quint32 compression = 0;
    // Zero stands for the full table of the depth, so a case that leaves it at zero has to supply
    // all 1 << bits colours, as Indexed does.
    quint32 coloursUsed = 0;
    QList<quint32> masks = {}; // in the header from 52 bytes on, else after it
};

// Appends the low byte first, whatever the byte order of the machine: 0x1234 becomes 34 12.
void Put16(QByteArray &bytes, quint16 v)
{
    bytes.append(char(v & 0xff)).append(char(v >> 8));
}

// The low half goes first, so the four bytes are little-endian too. A negative height passes
// through as two's complement: -21 is stored as eb ff ff ff.
void Put32(QByteArray &bytes, quint32 v)
{
    Put16(bytes, quint16(v & 0xffff));
    Put16(bytes, quint16(v >> 16));
}

// The information header, masks and colour table of a bitmap; an icon's image when icon.
QByteArray Headers(const Info &info, const QList<QRgb> &table, bool icon = false)
{
    QByteArray h;
    Put32(h, quint32(info.size));
    // The 12-byte header has no fields for compression, a colour count or masks, so those members
    // of info are not written. Its dimensions are unsigned 16-bit values, which leaves no way to
    // mark rows stored from the top down.
    if (info.size == 12) {
        Put16(h, quint16(info.width));
        Put16(h, quint16(info.height));
        Put16(h, 1);
        Put16(h, quint16(info.bits));
    } else {
        Put32(h, quint32(info.width));
        // An icon's header counts the rows of the mask along with the rows of colour, so an image
        // of 11 rows says 22.
        Put32(h, quint32(icon ? info.height * 2 : info.height));
        Put16(h, 1);
        Put16(h, quint16(info.bits));
        Put32(h, info.compression);
        Put32(h, 0); // image size
        Put32(h, 2835);
        Put32(h, 2835);
        Put32(h, info.coloursUsed);
        Put32(h, 0);
        // The 64-byte OS/2 header is longer than 52 bytes but has no mask fields at byte 40, so
        // its masks would follow it as they follow a 40-byte header.
        const bool inHeader = info.size >= 52 && info.size != 64;
        // Masks start at byte 40, and the loop stops once the header is full: 52 bytes hold three
        // masks, 56 bytes hold four.
        for (int i = 0; inHeader && i < info.masks.size() && h.size() < info.size; ++i)
            Put32(h, info.masks[i]);
        // Longer headers are filled up with zeros. Shorter ones are cut from the 40 bytes already
        // written: 16 bytes keep the size, width, height, planes and depth and lose everything
        // from the compression on. The max keeps the count from going negative in that case.
        h.append(QByteArray(std::max<qsizetype>(0, info.size - h.size()), '\0'));
        h.truncate(info.size);
        if (!inHeader)
            for (const quint32 m : info.masks)
                Put32(h, m);
    }
    // Colours are stored blue, green, red. A fourth byte of zero follows each one, except after
    // the 12-byte header, whose entries are 3 bytes long.
    for (const QRgb c : table) {
        h.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        if (info.size != 12)
            h.append('\0');
    }
    return h;
}

// A bitmap file; gap bytes lie between the colour table and the pixels.
QByteArray Bmp(const Info &info, const QList<QRgb> &table, const QByteArray &pixels, int gap = 0)
{
    // The gap is filled with 0x77 rather than zeros, so that a decoder taking it for more colours
    // would show grey where black is expected.
    const QByteArray headers = Headers(info, table) + QByteArray(gap, '\x77');
    QByteArray file("BM");
    Put32(file, quint32(14 + headers.size() + pixels.size()));
    Put32(file, 0);
    // The offset of the pixels counts the 14 bytes of the file header, then the information
    // header, masks, table and gap. It is the one field that tells where a gap ends.
    Put32(file, quint32(14 + headers.size()));
    return file + headers + pixels;
}

// Rows as stored, each padded to 4 bytes: from the bottom up unless topDown.
QByteArray Pack(int w, int h, int bits, bool topDown, const Value &value)
{
    QByteArray out;
    // The bits of a row are rounded up to whole groups of 32: 9 pixels of 1 bit take 4 bytes, 33
    // take 8, and 37 pixels of 24 bits take 112 bytes for 111 of data.
    const int stride = (w * bits + 31) / 32 * 4;
    for (int r = 0; r < h; ++r) {
        // Row r of the file holds picture row y: with 3 rows stored from the bottom up, the first
        // stored is y = 2.
        const int y = topDown ? r : h - 1 - r;
        QByteArray row(stride, '\0');
        auto *p = reinterpret_cast<uchar *>(row.data());
        for (int x = 0; x < w; ++x) {
            const quint64 v = value(x, y);
            // Below 8 bits the leftmost pixel takes the highest bits: at 4 bits, x = 0 is shifted
            // by 4 and x = 1 by 0. The values are ORed in, so each must be below 1 << bits or it
            // would spill into its neighbour. From 8 bits up the low byte goes first, which turns
            // 0xRRGGBB into blue, green, red.
            if (bits < 8)
                p[x * bits / 8] |= uchar(v << (8 - bits - x * bits % 8));
            else
                for (int b = 0; b < bits / 8; ++b)
                    p[x * bits / 8 + b] = uchar(v >> (8 * b));
        }
        out += row;
    }
    return out;
}

// Builds the expected picture from a formula alone, without any of the file's bytes. The format is
// not premultiplied, so the colour of a partly transparent pixel is kept exactly instead of being
// rounded by its alpha.
QImage Truth(int w, int h, const Pixel &pixel)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, pixel(x, y));
    return image;
}

// A colour table whose entries all differ.
QList<QRgb> Table(int count)
{
    QList<QRgb> table;
    // Green alone tells up to 256 entries apart, since it takes each value once. Entry 0 is (11,
    // 255, 3) and entry 1 is (48, 254, 94).
    for (int i = 0; i < count; ++i)
        table << qRgb((i * 37 + 11) % 256, 255 - i % 256, (i * 91 + 3) % 256);
    return table;
}

// The number of places a channel lies above bit 0: 11 for 0xf800. An empty mask gives 0, because
// countr_zero would give 32 and a shift of a 32-bit value by that much is undefined.
int Shift(quint32 mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

// The highest value a channel can hold, provided the bits of its mask are adjacent: 31 for 0xf800,
// 63 for 0x07e0. An empty mask gives 0, which Fields takes as a channel that is not there.
quint64 Max(quint32 mask)
{
    return quint64(mask) >> Shift(mask);
}

// Brings a channel of any width to 0 to 255, rounded to nearest: 10 of 31 is (2550 + 15) / 31 =
// 82. max must not be zero, so callers test for that first.
int Scaled(quint64 v, quint64 max)
{
    return int((v * 255 + max / 2) / max);
}

// A file and the picture it must decode to. Both are made from the same formula, one through the
// packing functions and the other through Truth.
struct Case {
    QByteArray bytes;
    QImage truth;
};

// An indexed bitmap whose every pixel differs from its neighbours.
Case Indexed(int w, int h, int bits, bool topDown = false, int size = 40)
{
    const int colours = 1 << bits;
    const QList<QRgb> table = Table(colours);
    // One formula gives the index stored in the file and the colour looked up for the truth, so
    // the two cannot drift apart. At 4 bits, pixel (8, 1) has index (24 + 5 + 1) % 16 = 14.
    const auto index = [=](int x, int y) { return (x * 3 + y * 5 + x / 7) % colours; };
    // The sign of the height and the order in which Pack stores the rows are set by the same flag.
    // If they disagreed, the picture would come out upside down.
    Info info{size, w, topDown ? -h : h, bits};
    return {Bmp(info, table, Pack(w, h, bits, topDown, index)),
            Truth(w, h, [&](int x, int y) { return table[index(x, y)]; })};
}

// A bitmap of bit fields, each channel's value patterned over its whole range.
Case Fields(int w, int h, int bits, const QList<quint32> &masks, quint32 compression = 3,
            int size = 40, bool zeroAlpha = false)
{
    const auto channel = [&](int c, int x, int y) -> quint64 {
        // value() gives 0 for an index past the end of the list, so asking for the alpha of a list
        // of three masks is allowed and yields an empty channel.
        const quint64 max = Max(masks.value(c));
        if (max == 0 || (c == 3 && zeroAlpha))
            return 0;
        // Taking the remainder by max + 1 lets the pattern reach both 0 and max, so the ends of
        // the scale are within its range.
        return quint64(x * 7 + y * 13 + c * 29 + x * y) % (max + 1);
    };
    const auto value = [&](int x, int y) {
        quint64 v = 0;
        for (int c = 0; c < masks.size(); ++c)
            v |= channel(c, x, y) << Shift(masks[c]);
        return v;
    };
    // The truth is opaque when there is no alpha mask, and also when there is one but every stored
    // alpha is zero.
    const bool alpha = masks.size() > 3 && masks[3] && !zeroAlpha;
    const auto colour = [&](int c, int x, int y) {
        const quint64 max = Max(masks.value(c));
        return max ? Scaled(channel(c, x, y), max) : 0;
    };
    // The masks are handed over whatever the compression is. With compression 0 and a 40-byte
    // header they still lie between the header and the pixels, and the pixel offset steps over
    // them.
    Info info{size, w, h, bits, compression, 0, masks};
    return {Bmp(info, {}, Pack(w, h, bits, false, value)), Truth(w, h, [&](int x, int y) {
                return qRgba(colour(0, x, y), colour(1, x, y), colour(2, x, y),
                             alpha ? colour(3, x, y) : 255);
            })};
}

// Run-length data of 8 bits a pixel, or 4 or 24: runs of equal pixels, at most 255 long, rows
// ended by an end-of-line code. skip(x, y) leaves a pixel unwritten (moving right within the
// row); cutAt, when not negative, cuts the data after so many bytes.
QByteArray Runs(int w, int h, int bits, const Value &value,
                const std::function<bool(int, int)> &skip, int cutAt = -1)
{
    QByteArray out;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w;) {
            if (skip(x, y)) {
                int n = 0;
                while (x + n < w && skip(x + n, y) && n < 255)
                    ++n;
                // A move is the code 0, 2 followed by the distance right and the distance up, here
                // always 0. The distance is one byte, so a hole of more than 255 pixels becomes
                // several moves.
                out.append('\0').append('\2').append(char(n)).append('\0');
                x += n;
                continue;
            }
            int n = 1;
            // RLE4 runs alternate two values: keep them equal so a run is one value.
            while (x + n < w && n < 255 && !skip(x + n, y) && value(x + n, y) == value(x, y))
                ++n;
            out.append(char(n));
            // A run is its length and then its value. At 24 bits the value is three bytes, blue
            // first. At 4 bits it is one byte holding the two colours that alternate, so 5 is
            // written as 0x55 to repeat one colour.
            const quint64 v = value(x, y);
            if (bits == 24)
                out.append(char(v & 0xff)).append(char(v >> 8 & 0xff)).append(char(v >> 16));
            else
                out.append(char(bits == 4 ? v << 4 | v : v));
            x += n;
        }
        out.append('\0').append('\0');
    }
    // The end-of-bitmap code comes after the last row's own end-of-line code.
    out.append('\0').append('\1');
    // The cut comes before Bmp measures the data, so the file size in the header agrees with the
    // shortened file, and only the rows themselves are incomplete.
    return cutAt < 0 ? out : out.left(cutAt);
}

// A 1-D Huffman bitmap of 1 bit: each row an end-of-line code, then runs of white (index 0)
// and black given by the codes of T.4, written here from the standard's tables.
Case Huffman()
{
    // Rows of 70 pixels: white 70 (make-up 64 + 6); white 2, black 3, white 65 (64 + 1);
    // white 0, black 4, white 66 (64 + 2).
    const QString bits = "000000000001"
                         "11011"
                         "1110"
                         "000000000001"
                         "0111"
                         "10"
                         "11011"
                         "000111"
                         "000000000001"
                         "00110101"
                         "011"
                         "11011"
                         "0111";
    // The codes above make 82 bits, which take 11 bytes. The 6 bits left over stay zero.
    QByteArray data((bits.size() + 7) / 8, '\0');
    // The first bit of the string becomes the highest bit of the first byte, since the codes are
    // read from the top of each byte down.
    for (int i = 0; i < bits.size(); ++i)
        if (bits[i] == '1')
            data[i / 8] = char(data[i / 8] | 0x80 >> (i % 8));
    const QList<QRgb> table{qRgb(250, 240, 230), qRgb(10, 20, 30)};
    // Rows stored from the bottom up: the first row coded is the last shown.
    const auto black = [](int x, int y) {
        // The second coded row is y = 1, with black at x = 2 to 4. The third is y = 0, with black
        // at x = 0 to 3; it needs a white run of length 0 because every row starts with white. Row
        // y = 2 is all white.
        return (y == 1 && x >= 2 && x < 5) || (y == 0 && x < 4);
    };
    // Compression 3 means this coding only with the 64-byte header. Under the other headers the
    // same number announces bit fields, as in Fields.
    return {Bmp({64, 70, 3, 1, 3}, table, data),
            Truth(70, 3, [&](int x, int y) { return table[black(x, y) ? 1 : 0]; })};
}

// Compares pixel by pixel, saying where the first difference is.
bool Same(const QImage &decoded, const QImage &truth, QString &where)
{
    // Sizes are compared first, so that the loops below never read a pixel outside the decoded
    // picture.
    if (decoded.size() != truth.size()) {
        where = QStringLiteral("size %1 x %2").arg(decoded.width()).arg(decoded.height());
        return false;
    }
    // The decoder may choose its own format, so both sides are compared as ARGB32. All 32 bits
    // count, including the colour under an alpha of zero. Such a pixel must therefore match its
    // truth exactly and not merely be invisible.
    const QImage argb = decoded.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < truth.height(); ++y)
        for (int x = 0; x < truth.width(); ++x)
            if (argb.pixel(x, y) != truth.pixel(x, y)) {
                where = QStringLiteral("(%1, %2): %3, not %4")
                            .arg(x)
                            .arg(y)
                            .arg(argb.pixel(x, y), 8, 16, QLatin1Char('0'))
                            .arg(truth.pixel(x, y), 8, 16, QLatin1Char('0'));
                return false;
            }
    return true;
}

// An icon of one image, written from indices or colours and a mask.
QByteArray Icon(const QByteArray &image, int w, int h, int bits)
{
    QByteArray icon;
    Put16(icon, 0);
    // Type 1 marks an icon, and the next field says that it holds one image.
    Put16(icon, 1);
    Put16(icon, 1);
    // Width and height have one byte each here, and 0 stands for 256. Larger images also pass 0,
    // and their real size is in the information header.
    icon.append(char(w)).append(char(h)).append('\0').append('\0');
    Put16(icon, 1);
    Put16(icon, quint16(bits));
    Put32(icon, quint32(image.size()));
    // The image starts after the 6 bytes of the directory and the 16 bytes of its single entry.
    Put32(icon, 22);
    return icon + image;
}

// The mean of each box of the truth, premultiplied, as PictureTarget's contract says.
QImage BoxFiltered(const QImage &truth, QSize to)
{
    QImage out(to, QImage::Format_ARGB32_Premultiplied);
    const qint64 w = truth.width(), h = truth.height();
    for (int Y = 0; Y < to.height(); ++Y)
        for (int X = 0; X < to.width(); ++X) {
            quint64 sum[4] = {};
            quint64 n = 0;
            // Box Y runs from Y * h / height up to the start of the next box, so each source pixel
            // falls in exactly one box. From 37 pixels to 10, box 0 covers x = 0 to 2 and box 1
            // covers 3 to 6. The target must not be larger than the source in either direction, or
            // some box would be empty and the mean would divide by zero.
            for (qint64 y = Y * h / to.height(); y < (Y + 1) * h / to.height(); ++y)
                for (qint64 x = X * w / to.width(); x < (X + 1) * w / to.width(); ++x, ++n) {
                    // Colours are weighted by their alpha before they are added, so a transparent
                    // pixel adds no colour of its own. Opaque red and a transparent pixel average
                    // to red 128 with alpha 128.
                    const QRgb p = qPremultiply(truth.pixel(int(x), int(y)));
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                }
            // Adding n / 2 rounds to nearest. The decoder's result is compared exactly, so it has
            // to round in the same way.
            const auto mean = [n](quint64 s) { return int((s + n / 2) / n); };
            out.setPixel(X, Y, qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])));
        }
    return out;
}

} // namespace

// Qt Test runs each test once for every row that the function of the same name ending in _data
// adds. The first three tests compare pixels, corpusShows asks only whether a file decodes, and
// the last one measures memory.
class tst_BitmapDecoder : public QObject
{
    Q_OBJECT

private slots:
    void pixelsAsWritten_data();
    void pixelsAsWritten();
    void iconMasks_data();
    void iconMasks();
    void scaledTarget_data();
    void scaledTarget();
    void corpusShows_data();
    void corpusShows();
    void holdsNoPictureOfItsOwn_data();
    void holdsNoPictureOfItsOwn();
};

// Each row is a whole file and the picture it must give. New variants need only a row here, since
// pixelsAsWritten treats them all alike.
void tst_BitmapDecoder::pixelsAsWritten_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("truth");
    const auto row = [](const char *name, const Case &c) {
        QTest::newRow(name) << c.bytes << c.truth;
    };

    // Widths that end rows on every bit of their padding.
    for (const int w : {1, 2, 7, 8, 9, 31, 32, 33}) {
        row(qPrintable(QStringLiteral("1 bit, %1 wide").arg(w)), Indexed(w, 5, 1));
        row(qPrintable(QStringLiteral("4 bits, %1 wide").arg(w)), Indexed(w, 3, 4));
        row(qPrintable(QStringLiteral("8 bits, %1 wide").arg(w)), Indexed(w, 3, 8));
        // Blue, green and red step by 3, 2 and 1 along a row, so swapped channels or a row
        // starting at the wrong byte would show.
        const Value rgb = [](int x, int y) {
            return quint64(x * 0x010203 + y * 0x300000) & 0xffffff;
        };
        row(qPrintable(QStringLiteral("24 bits, %1 wide").arg(w)),
            {Bmp({40, w, 3, 24}, {}, Pack(w, 3, 24, false, rgb)),
             Truth(w, 3, [&](int x, int y) { return 0xff000000u | quint32(rgb(x, y)); })});
    }
    row("2 bits", Indexed(13, 6, 2));
    row("4 bits, odd width", Indexed(11, 6, 4));
    row("4 bits, top down", Indexed(9, 4, 4, true));
    row("8 bits, top down", Indexed(30, 9, 8, true));
    {
        // Every pixel different, rows beyond the head and the read buffer.
        const Value rgb = [](int x, int y) {
            return quint64(x * 601 + y * 257 + (x ^ y)) & 0xffffff;
        };
        const auto colour = [&](int x, int y) { return 0xff000000u | quint32(rgb(x, y)); };
        row("24 bits, 300 x 300, more than the read buffer",
            {Bmp({40, 300, 300, 24}, {}, Pack(300, 300, 24, false, rgb)), Truth(300, 300, colour)});
        // The minus sign in the header and the true given to Pack must go together: one announces
        // the order of the rows, the other produces it.
        row("24 bits, top down",
            {Bmp({40, 37, -21, 24}, {}, Pack(37, 21, 24, true, rgb)), Truth(37, 21, colour)});
        // A row holds 90001 * 3 = 270003 bytes of pixels and is padded to 270004.
        row("24 bits, one row longer than the read buffer",
            {Bmp({40, 90001, 2, 24}, {}, Pack(90001, 2, 24, false, rgb)), Truth(90001, 2, colour)});
        const Case os2v1{Bmp({12, 19, 7, 24}, {}, Pack(19, 7, 24, false, rgb)),
                         Truth(19, 7, colour)};
        row("24 bits, OS/2 1.x header", os2v1);
    }
    // Headers of every size.
    row("8 bits, OS/2 1.x header, 3-byte colours", Indexed(17, 5, 8, false, 12));
    // This header ends after the depth, so the file states neither a compression nor a count of
    // colours. The table still has 4 bytes a colour.
    row("8 bits, OS/2 2.x header of 16 bytes", Indexed(17, 5, 8, false, 16));
    row("8 bits, OS/2 2.x header of 64 bytes", Indexed(17, 5, 8, false, 64));
    row("4 bits, header of 108 bytes", Indexed(17, 5, 4, false, 108));
    row("4 bits, header of 124 bytes", Indexed(17, 5, 4, false, 124));

    // Colour tables longer and shorter than the depth.
    {
        // The indices stay below 256, so the last 44 colours are never shown. They are there to be
        // stepped over before the pixels.
        const QList<QRgb> table = Table(300);
        const auto index = [](int x, int y) { return quint64(x * 11 + y * 17) % 256; };
        row("8 bits, 300 colours in the table",
            {Bmp({40, 23, 4, 8, 0, 300}, table, Pack(23, 4, 8, false, index)),
             Truth(23, 4, [&](int x, int y) { return table[index(x, y)]; })});
        const QList<QRgb> few = Table(5);
        // An index past the table is opaque black, not transparent: pixel (0, 0) has index 0 and
        // takes the first colour, while (1, 0) has index 11 and is black.
        const Pixel shortTable = [&](int x, int y) {
            return index(x, y) < 5 ? few[index(x, y)] : qRgb(0, 0, 0);
        };
        row("8 bits, 5 colours, pixels beyond them black",
            {Bmp({40, 23, 4, 8, 0, 5}, few, Pack(23, 4, 8, false, index)),
             Truth(23, 4, shortTable)});
        // The OS/2 1.x header has no count: the table runs to the pixels.
        row("8 bits, OS/2 1.x, 5 colours, then the pixels",
            {Bmp({12, 23, 4, 8}, few, Pack(23, 4, 8, false, index)), Truth(23, 4, shortTable)});
        // The table ends at byte 14 + 40 + 5 * 4 = 74, but the pixels begin at 111, as the file
        // header says.
        row("8 bits, a gap between the colours and the pixels",
            {Bmp({40, 23, 4, 8, 0, 5}, few, Pack(23, 4, 8, false, index), 37),
             Truth(23, 4, shortTable)});
    }

    // Bit fields, of every width.
    row("16 bits, 5-5-5 without masks", Fields(13, 7, 16, {0x7c00, 0x03e0, 0x001f}, 0));
    row("16 bits, 5-6-5", Fields(13, 7, 16, {0xf800, 0x07e0, 0x001f}));
    // Channels narrower than 8 bits are scaled up and wider ones down: 5 of 7 becomes 182, and
    // 1000 of 1023 becomes 249.
    row("16 bits, 3-10-3", Fields(13, 7, 16, {0xe000, 0x1ff8, 0x0007}));
    row("16 bits, 1-bit alpha, masks in a 56-byte header",
        Fields(13, 7, 16, {0x7c00, 0x03e0, 0x001f, 0x8000}, 3, 56));
    // Compression 6 announces four masks after a 40-byte header, where 3 announces three.
    row("16 bits, 4-4-4-4, alpha bit fields",
        Fields(13, 7, 16, {0x0f00, 0x00f0, 0x000f, 0xf000}, 6));
    row("32 bits, 11-11-10", Fields(9, 5, 32, {0xffe00000, 0x001ffc00, 0x000003ff}));
    // Two bits of alpha give the four levels 0, 85, 170 and 255.
    row("32 bits, 10-10-10-2, masks in a 124-byte header",
        Fields(9, 5, 32, {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000}, 3, 124));
    // Red is in the lowest byte here, the reverse of the usual order, so the masks have to be
    // obeyed and not assumed.
    row("32 bits, masks in a 52-byte header", Fields(9, 5, 32, {0xff, 0xff00, 0xff0000}, 3, 52));
    row("32 bits, alpha all zero: opaque",
        Fields(9, 5, 32, {0xff0000, 0xff00, 0xff, 0xff000000}, 3, 108, true));
    {
        // A 32-bit bitmap without masks ignores its fourth byte.
        const Value v = [](int x, int y) {
            // The lower part is at most 8 * 977 + 4 * 3 = 7828, so it never carries into the
            // fourth byte, which varies on its own.
            return quint64(x * 40 + y) << 24 | quint64(x * 977 + y * 3);
        };
        row("32 bits without masks: opaque",
            {Bmp({40, 9, 5, 32}, {}, Pack(9, 5, 32, false, v)),
             Truth(9, 5, [&](int x, int y) { return 0xff000000u | quint32(v(x, y) & 0xffffff); })});
    }
    {
        // Samples of 8192 for 1.0, linear light, clamped to 0 to 1.
        const int samples[] = {0, 8192, 4096, -100, 9000, 20, 1024, 8000};
        const auto sample = [&](int x, int y, int c) { return samples[(x + y * 3 + c * 5) % 8]; };
        // The sRGB curve, with its straight part near black: 4096 is 0.5 and becomes 188, and 20
        // falls on the straight part and becomes 8. Values below 0 or above 8192 are clamped
        // first, so -100 gives 0 and 9000 gives 255.
        const auto srgb = [](int v) {
            const double c = std::clamp(v / 8192.0, 0.0, 1.0);
            return int(std::lround(
                255 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055)));
        };
        const Value v = [&](int x, int y) {
            quint64 p = 0;
            // Channel 0, blue, goes in the lowest 16 bits. The cast through quint16 keeps -100 as
            // 0xff9c; widened with its sign, it would fill the bits of all the channels above it.
            for (int c = 0; c < 4; ++c)
                p |= quint64(quint16(qint16(sample(x, y, c)))) << (16 * c);
            return p;
        };
        row("64 bits",
            {Bmp({40, 7, 3, 64}, {}, Pack(7, 3, 64, false, v)), Truth(7, 3, [&](int x, int y) {
                 // Alpha is not a light level, so it is scaled in a straight line without the
                 // curve: 4096 becomes 128.
                 const int a = std::clamp(sample(x, y, 3), 0, 8192);
                 return qRgba(srgb(sample(x, y, 2)), srgb(sample(x, y, 1)), srgb(sample(x, y, 0)),
                              (a * 255 + 4096) / 8192);
             })});
    }

    // Run-length data; what it never writes is transparent.
    {
        const QList<QRgb> table = Table(200);
        // The value changes every 3 pixels, so a row of 40 makes 13 runs of 3 and one of 1.
        const auto index = [](int x, int y) { return quint64((x / 3 + y * 7) % 200); };
        const auto none = [](int, int) { return false; };
        // The hole covers x = 5 to 11 in rows 1, 4 and 7. It begins inside a group of 3 equal
        // pixels, so the run before it is only 2 long.
        const auto holes = [](int x, int y) { return y % 3 == 1 && x >= 5 && x < 12; };
        const auto from = [&](const std::function<bool(int, int)> &skip) {
            // skip is copied because the parameter is gone once from returns, while table and
            // index live on in the enclosing block.
            return [&, skip](int x, int y) { return skip(x, y) ? 0u : table[index(x, y)]; };
        };
        row("RLE8", {Bmp({40, 40, 9, 8, 1, 200}, table, Runs(40, 9, 8, index, none)),
                     Truth(40, 9, from(none))});
        row("RLE8, moves leave pixels transparent",
            {Bmp({40, 40, 9, 8, 1, 200}, table, Runs(40, 9, 8, index, holes)),
             Truth(40, 9, from(holes))});
        // The bottom four rows and a half, then nothing.
        // Runs of 3 pixels, two bytes each, 14 to a row with its end of line.
        const int cut = 4 * 30 + 4;
        // A full row takes 14 * 2 + 2 = 30 bytes. The cut after 124 bytes keeps the bottom four
        // rows and two runs of the next, so in row y = 4 only x = 0 to 5 are written. The loop
        // below clears each pixel whose run would end beyond the cut.
        const QByteArray cutData = Runs(40, 9, 8, index, none, cut);
        QImage cutTruth = Truth(40, 9, from(none));
        for (int y = 8; y >= 0; --y)
            for (int x = 0; x < 40; ++x)
                if ((8 - y) * 30 + (x / 3) * 2 + 2 > cut)
                    cutTruth.setPixel(x, y, 0);
        row("RLE8, data cut short", {Bmp({40, 40, 9, 8, 1, 200}, table, cutData), cutTruth});
        const QList<QRgb> sixteen = Table(16);
        const auto nibble = [](int x, int y) { return quint64((x / 2 + y) % 16); };
        row("RLE4, with moves",
            {Bmp({40, 33, 6, 4, 2}, sixteen, Runs(33, 6, 4, nibble, holes)),
             Truth(33, 6, [&](int x, int y) { return holes(x, y) ? 0u : sixteen[nibble(x, y)]; })});
        // Absolute runs of RLE4: 5 pixels in 3 bytes, padded to 4.
        QByteArray absolute;
        absolute.append('\0').append('\5').append("\x12\x34\x50\0", 4);
        // The data ends without an end-of-line code for its only row.
        absolute.append('\0').append('\1');
        row("RLE4, a run of single pixels",
            {Bmp({40, 5, 1, 4, 2}, sixteen, absolute),
             Truth(5, 1, [&](int x, int) { return sixteen[x + 1]; })});
        const Value rgb = [](int x, int y) {
            return quint64(x / 4 * 0x030507 + y * 0x110000) & 0xffffff;
        };
        row("RLE24, OS/2 2.x", {Bmp({64, 29, 5, 24, 4}, {}, Runs(29, 5, 24, rgb, holes)),
                                Truth(29, 5, [&](int x, int y) {
                                    return holes(x, y) ? 0u : 0xff000000u | quint32(rgb(x, y));
                                })});
    }
    row("1-D Huffman, OS/2 2.x", Huffman());
}

// Decoding failure and wrong pixels are checked apart, so the report tells whether the file was
// refused or misread, and in the second case where.
void tst_BitmapDecoder::pixelsAsWritten()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, truth);
    Sandbox sandbox;
    const QImage decoded = ReadPictureFile(sandbox.File("x.bmp", bytes));
    QVERIFY(!decoded.isNull());
    QString where;
    QVERIFY2(Same(decoded, truth, where), qPrintable(where));
}

void tst_BitmapDecoder::iconMasks_data()
{
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QImage>("truth");

    const int w = 21, h = 11;
    // The first column is always masked, so each row begins with a transparent pixel, whatever the
    // diagonal pattern gives.
    const auto masked = [](int x, int y) { return (x + 2 * y) % 5 == 0 || x == 0; };
    // The mask is a bitmap of 1 bit with its own padding, 4 bytes for each row of 21 pixels,
    // stored from the bottom up after all the rows of colour. A set bit makes its pixel
    // transparent.
    const QByteArray mask =
        Pack(w, h, 1, false, [&](int x, int y) { return quint64(masked(x, y)); });
    for (const int bits : {1, 4, 8}) {
        const QList<QRgb> table = Table(1 << bits);
        const auto index = [&](int x, int y) { return quint64(x * 3 + y) % (1 << bits); };
        const QByteArray image =
            Headers({40, w, h, bits}, table, true) + Pack(w, h, bits, false, index) + mask;
        QTest::newRow(qPrintable(QStringLiteral("%1 bits").arg(bits)))
            << Icon(image, w, h, bits)
            << Truth(w, h, [&](int x, int y) { return masked(x, y) ? 0u : table[index(x, y)]; });
    }
    // No channel carries into the next: blue reaches 240, green 0xbe, and red stays at 0x40. The
    // fourth byte is therefore zero everywhere, which the 32-bit row with no alpha depends on.
    const Value rgb = [](int x, int y) { return quint64(x * 12 + y * 0x1300 + 0x400000); };
    QTest::newRow("24 bits") << Icon(
        (Headers({40, w, h, 24}, {}, true) + Pack(w, h, 24, false, rgb) + mask), w, h, 24)
                             << Truth(w, h, [&](int x, int y) {
                                    return masked(x, y) ? 0u : 0xff000000u | quint32(rgb(x, y));
                                });
    QTest::newRow("32 bits, alpha all zero: the mask")
        << Icon((Headers({40, w, h, 32}, {}, true) + Pack(w, h, 32, false, rgb) + mask), w, h, 32)
        << Truth(w, h, [&](int x, int y) {
               return masked(x, y) ? 0u : 0xff000000u | quint32(rgb(x, y));
           });
    const Value argb = [&](int x, int y) { return rgb(x, y) | quint64((x * 13 + y) % 256) << 24; };
    // The mask is still in the file but must have no effect. Pixel (0, 0) has alpha 0 over a red
    // of 0x40, and the truth keeps that red, so the decoder may not clear it.
    QTest::newRow("32 bits with alpha: the alpha")
        << Icon((Headers({40, w, h, 32}, {}, true) + Pack(w, h, 32, false, argb) + mask), w, h, 32)
        << Truth(w, h, [&](int x, int y) { return quint32(argb(x, y)); });
}

void tst_BitmapDecoder::iconMasks()
{
    QFETCH(QByteArray, icon);
    QFETCH(QImage, truth);
    Sandbox sandbox;
    const QImage decoded = ReadPictureFile(sandbox.File("x.ico", icon));
    QVERIFY(!decoded.isNull());
    QString where;
    QVERIFY2(Same(decoded, truth, where), qPrintable(where));
}

// Each row adds the size to scale to. It must not exceed the picture's size in either direction,
// as BoxFiltered would then meet empty boxes.
void tst_BitmapDecoder::scaledTarget_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QImage>("truth");
    QTest::addColumn<QSize>("to");

    const Value rgb = [](int x, int y) { return quint64(x * 601 + y * 257 + (x ^ y)) & 0xffffff; };
    const auto colour = [&](int x, int y) { return 0xff000000u | quint32(rgb(x, y)); };
    QTest::newRow("24 bits, from the bottom up")
        << "x.bmp" << Bmp({40, 37, 23, 24}, {}, Pack(37, 23, 24, false, rgb))
        << Truth(37, 23, colour) << QSize(10, 7);
    QTest::newRow("24 bits, from the top down, to one pixel")
        << "x.bmp" << Bmp({40, 37, -23, 24}, {}, Pack(37, 23, 24, true, rgb))
        << Truth(37, 23, colour) << QSize(1, 1);
    // Going from 300 rows to 299 makes every box one row high but the last, which takes rows 298
    // and 299.
    QTest::newRow("24 bits, rows beyond the read buffer")
        << "x.bmp" << Bmp({40, 300, 300, 24}, {}, Pack(300, 300, 24, false, rgb))
        << Truth(300, 300, colour) << QSize(41, 299);
    const Case indexed = Indexed(33, 17, 8, true);
    QTest::newRow("8 bits") << "x.bmp" << indexed.bytes << indexed.truth << QSize(8, 5);
    const Case alpha = Fields(19, 9, 32, {0xff0000, 0xff00, 0xff, 0xff000000}, 3, 108);
    QTest::newRow("32 bits with alpha") << "x.bmp" << alpha.bytes << alpha.truth << QSize(6, 4);
    const Case opaque = Fields(19, 9, 32, {0xff0000, 0xff00, 0xff}, 0);
    QTest::newRow("32 bits") << "x.bmp" << opaque.bytes << opaque.truth << QSize(6, 4);
    // That the alpha is zero throughout is known only once the last row has been read, by which
    // time earlier rows may already have been added to their boxes.
    const Case zeroAlpha = Fields(19, 9, 32, {0xff0000, 0xff00, 0xff, 0xff000000}, 3, 108, true);
    QTest::newRow("32 bits, alpha all zero")
        << "x.bmp" << zeroAlpha.bytes << zeroAlpha.truth << QSize(6, 4);
    const QList<QRgb> table = Table(100);
    const auto index = [](int x, int y) { return quint64((x / 3 + y * 7) % 100); };
    const auto holes = [](int x, int y) { return y % 3 == 1 && x >= 5 && x < 12; };
    QTest::newRow("RLE8 with moves")
        << "x.bmp" << Bmp({40, 40, 9, 8, 1, 100}, table, Runs(40, 9, 8, index, holes))
        << Truth(40, 9, [&](int x, int y) { return holes(x, y) ? 0u : table[index(x, y)]; })
        << QSize(13, 4);
    // The mask follows all the colours in the file, so a pixel's colour is met before it is known
    // whether the pixel counts at all.
    const auto masked = [](int x, int y) { return (x + 2 * y) % 5 == 0; };
    const QByteArray mask =
        Pack(21, 11, 1, false, [&](int x, int y) { return quint64(masked(x, y)); });
    QTest::newRow("24-bit icon: its mask")
        << "x.ico"
        << Icon(Headers({40, 21, 11, 24}, {}, true) + Pack(21, 11, 24, false, rgb) + mask, 21, 11,
                24)
        << Truth(21, 11, [&](int x, int y) { return masked(x, y) ? 0u : colour(x, y); })
        << QSize(5, 4);
    // A PNG is decoded whole, then scaled once.
    const QImage png = Truth(31, 12, colour);
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    // The bytes are a bare PNG under an icon's name, with no icon directory in front.
    QTest::newRow("PNG") << "x.ico" << pngBytes << png << QSize(9, 5);
}

// ReadPicture calls back with the size it found, and the image returned there is the one it fills.
// The result must match the box means exactly, with no tolerance for rounding.
void tst_BitmapDecoder::scaledTarget()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QImage, truth);
    QFETCH(QSize, to);
    Sandbox sandbox;
    const QByteArray path = QFile::encodeName(sandbox.File(name, bytes));
    ReadBuffer buffer;
    const PictureRead read = ReadPicture(path, buffer, [&](const PictureRead &found) {
        QImage scaled(to, QImage::Format_ARGB32_Premultiplied);
        scaled.fill(0x12345678); // not what any pixel comes out as
        // If the size found is wrong, no target is given, and the comparisons after the read fail.
        return found.size == truth.size() ? scaled : QImage();
    });
    QCOMPARE(read.size, truth.size());
    QCOMPARE(read.pixels.size(), to);
    QCOMPARE(read.pixels.format(), QImage::Format_ARGB32_Premultiplied);
    const QImage expected = BoxFiltered(truth, to);
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x)
            QVERIFY2(read.pixels.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(QStringLiteral("(%1, %2): %3, not %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(read.pixels.pixel(x, y), 8, 16, QLatin1Char('0'))
                                    .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'))));
}

void tst_BitmapDecoder::corpusShows_data()
{
    SKIP_WITHOUT_CORPUS();
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("shown");
    for (const QString sub : {"g", "q"}) {
        const QDir dir(CorpusFolder(sub));
        for (const QString &name : dir.entryList({"*.bmp"}, QDir::Files))
            // A JPEG in a bitmap is the one variant never decoded.
            QTest::newRow(qPrintable(sub + "/" + name))
                << dir.filePath(name) << (name != QLatin1String("rgb24jpeg.bmp"));
    }
}

// Checks only whether a picture comes out, not its pixels.
void tst_BitmapDecoder::corpusShows()
{
    QFETCH(QString, path);
    QFETCH(bool, shown);
    QCOMPARE(!ReadPictureFile(path).isNull(), shown);
}

void tst_BitmapDecoder::holdsNoPictureOfItsOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("target"); // none, whole or scaled

    // The index changes every 40 pixels, so a row is 75 runs and takes 152 bytes. The whole file
    // is about 456 kB for 9 million pixels, and a decoder that unpacked it whole would ask for far
    // more than the file's size.
    const auto index = [](int x, int y) { return quint64((x / 40 + y) % 256); };
    const QByteArray runs = Bmp({40, 3000, 3000, 8, 1, 256}, Table(256),
                                Runs(3000, 3000, 8, index, [](int, int) { return false; }));
    const QByteArray alpha =
        Fields(1500, 1500, 32, {0xff0000, 0xff00, 0xff, 0xff000000}, 3, 108).bytes;
    const QByteArray mask(1024 / 8 * 1024, '\x0f');
    // The values stay below 256, so the fourth byte is zero in every pixel and the mask is what
    // decides. The directory says 0 for width and height, as 1024 does not fit in a byte.
    const QByteArray icon =
        Icon(Headers({40, 1024, 1024, 32}, {}, true) + Pack(1024, 1024, 32, false, index) + mask, 0,
             0, 32);
    for (const QString target : {"none", "whole", "scaled"}) {
        QTest::newRow(qPrintable("RLE8 of 3000 x 3000, " + target)) << "r.bmp" << runs << target;
        QTest::newRow(qPrintable("32 bits with alpha, 1500 x 1500, " + target))
            << "a.bmp" << alpha << target;
        QTest::newRow(qPrintable("an icon of 1024 x 1024 at 32 bits, " + target))
            << "i.ico" << icon << target;
    }
}

// Watches the largest single block asked for during the read, not the total. The smallest picture
// here, the icon, would need 1024 * 1024 * 4 = 4194304 bytes if held whole, eight times the limit
// of 524288.
void tst_BitmapDecoder::holdsNoPictureOfItsOwn()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, target);
    if (!LargestAllocation::Watched())
        QSKIP("the allocator is the sanitizer's: nothing to watch");
    Sandbox sandbox;
    const QByteArray path = QFile::encodeName(sandbox.File(name, bytes));
    ReadBuffer buffer;
    // Watching starts here, after the file is written and the buffer made, so that what they
    // allocate is not counted.
    const LargestAllocation allocation;
    const PictureRead read = ReadPicture(path, buffer, [&](const PictureRead &found) {
        // The target's own picture is not the reader's.
        largest_allocation::watching = false;
        QImage given;
        if (target == QLatin1String("whole"))
            given = QImage(found.size, found.format);
        else if (target == QLatin1String("scaled"))
            given = QImage(found.size / 16, QImage::Format_ARGB32_Premultiplied);
        // Watching has to resume before the return, or whatever the reader allocates after the
        // callback would go unseen and the test would pass without checking it.
        largest_allocation::watching = true;
        return given;
    });
    // The read counts as successful even when no target was given; only the pixels are then
    // missing.
    QVERIFY(read.Readable());
    QCOMPARE(read.pixels.isNull(), target == QLatin1String("none"));
    // Neither a picture nor the file: a row, a buffer, a colour table.
    QVERIFY2(allocation.Bytes() < 512 * 1024,
             qPrintable(QStringLiteral("%1 bytes").arg(allocation.Bytes())));
}

QTEST_MAIN(tst_BitmapDecoder)
#include "tst_bitmapdecoder.moc"
