/*
 * Builds bitmap and icon files in memory together with the image a reader should give for them.
 * MakePixels computes each pixel twice over, as the value the file stores and as the colour
 * expected back; PlainRows, RunLengthRows or HuffmanRows then encode the stored values, and
 * InfoHeader and ColourTable describe them. WriteBitmap and WriteIcon join the parts, encoding the
 * rows first because the headers hold their length. The pictures come from fixed formulas, so the
 * same variant gives the same pixels each time. Garbage is put into bits that carry no pixel, so
 * that a reader which uses them gives a wrong image.
 */
#include "BitmapWriter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#include <QBuffer>
#include <QtEndian>

namespace {

void Append16(QByteArray &bytes, quint16 value)
{
    char le[2];
    qToLittleEndian(value, le);
    bytes.append(le, 2);
}

void Append32(QByteArray &bytes, quint32 value)
{
    char le[4];
    qToLittleEndian(value, le);
    bytes.append(le, 4);
}

// Overwrites four bytes that must already exist; it does not lengthen the array.
void Put32(QByteArray &bytes, int at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Brings 0 to max onto 0 to 255, rounded to the nearest by the added max / 2: 16 of 31 gives (4080
// + 15) / 31 = 132. max must not be 0.
quint8 Scaled(quint64 value, quint64 max)
{
    return quint8((value * 255 + max / 2) / max);
}

// The position of the mask's lowest bit: 5 for 0x07e0. An empty mask gives 0, since countr_zero
// would give 32, too far to shift a 32-bit value.
int Shift(quint32 mask)
{
    return mask ? std::countr_zero(mask) : 0;
}

// The largest value a channel holds, for a mask of adjacent bits: 0x07e0 >> 5 is 63. An empty mask
// gives 0, and Channel then gives 0 as well.
quint64 Max(quint32 mask)
{
    return mask >> Shift(mask);
}

// Colour-table entry i: no two of the first 256 alike.
QRgb TableColour(int i)
{
    // Each multiplier is odd, so each channel alone already takes 256 different values modulo 256.
    // Entry 1 is red 80, green 226, blue 241.
    return qRgb((i * 67 + 13) & 255, (255 - i * 29) & 255, (i * 151 + 90) & 255);
}

// A gradient of its own for each channel c, over every value from 0 to max, with the low bits
// varying from pixel to pixel.
quint64 Channel(int x, int y, int c, quint64 max)
{
    // k runs from 0 to 96 and is stretched to max; the last term moves the low two bits and the
    // modulo wraps what passes max. For x 10, y 4, c 1 and max 31, k is 81, which gives 26, plus 2
    // is 28.
    const quint64 k = quint64(x * (2 * c + 3) + y * (c + 5) + 7 * c) % 97;
    return (k * max / 96 + ((x ^ y) & 3)) % (max + 1);
}

// The index at (x, y) of a picture width wide with levels indices. For run-length coding the
// left half comes in runs (for 4 bits, of two alternating indices), the right half in no runs.
int Index(int x, int y, int width, int levels, bool runs)
{
    if (runs && x < width / 2) {
        // x / 6 holds this index through six pixels. With 16 levels, pixels 6 to 11 of row 1 are
        // 8, 15, 8, 15, 8, 15.
        const int a = (x / 6 * 5 + y * 3) % levels;
        return x % 2 ? (a + 7) % levels : a;
    }
    // Neighbours lie 7 or 8 apart and pixels two apart 14 or 15, so with 16 or 256 levels they
    // neither repeat nor alternate.
    return (x * 7 + y * 13 + x / 3 + 1) % levels;
}

// Runs of every length for 1-D Huffman: runs of 1, 2, 3... pixels; runs of 64 j + j, for
// every make-up code; one long run of each colour; every other pair of rows beginning black.
int HuffmanIndex(int x, int y, int width)
{
    const int colour = y / 4 % 2;
    switch (y % 4) {
    case 0:
        // The root counts the whole triangular numbers up to x, which makes run n one pixel longer
        // than the run before: x 0 gives 0, x 1 and 2 give 1, x 3 to 5 give 2.
        return (int((std::sqrt(8.0 * x + 1) - 1) / 2) + colour) % 2;
    case 1:
        return x < width - 3 ? 1 - colour : colour;
    case 2: {
        int j = 1;
        for (qint64 end = 65; end <= x; end += 64 * (j + 1) + (j + 1) % 64)
            ++j;
        return (j + 1 + colour) % 2;
    }
    default:
        return x < width - 2 ? colour : 1 - colour;
    }
}

// Bytes no reader may take for pixels: row padding, bits outside every mask, gaps.
constexpr quint32 Garbage = 0xa5c3e15a;

// One picture in two forms, both in picture coordinates: values is what the row writers encode,
// expected what a reader should make of it. An unwritten pixel keeps the value 0 and is expected
// transparent.
struct Pixels {
    QSize size;
    std::vector<quint64> values; // an index, or the channels packed as the file stores them
    std::vector<bool> written;   // in picture coordinates, row 0 at the top
    QImage expected;

    quint64 &Value(int x, int y) { return values[size_t(y) * size.width() + x]; }
    bool Written(int x, int y) const { return written[size_t(y) * size.width() + x]; }
};

bool Indexed(int bits)
{
    return bits <= 8;
}

// The top bit of 16 and the top byte of 32 belong to no mask here, so MakePixels fills them with
// garbage and expects an opaque colour.
ChannelMasks DefaultMasks(int bits)
{
    if (bits == 16)
        return {0x7c00, 0x03e0, 0x001f, 0};
    return {0xff0000, 0xff00, 0xff, 0};
}

// A mask's bits beyond the pixel's are none of the pixel's: a file cannot store them.
ChannelMasks MasksOf(const BitmapVariant &v)
{
    if (v.coding != BitmapCoding::BitFields && v.coding != BitmapCoding::AlphaBitFields)
        return DefaultMasks(v.bits);
    // Shifting 1u by 32 is undefined, so 32 bits are a case of their own. At 16 bits the limit is
    // 0xffff, and an alpha mask of 0xff000000 becomes 0.
    const quint32 pixel = v.bits >= 32 ? 0xffffffffu : (1u << v.bits) - 1;
    return {v.masks.red & pixel, v.masks.green & pixel, v.masks.blue & pixel,
            v.masks.alpha & pixel};
}

// With plain bit fields the alpha mask counts only from a header of 56 bytes on, because
// InfoHeader stores it at bytes 52 to 55. In a shorter header the alpha bits are still written,
// but the picture is expected opaque.
bool AlphaGiven(const BitmapVariant &v)
{
    return v.coding == BitmapCoding::AlphaBitFields
           || (v.coding == BitmapCoding::BitFields && v.header >= 56 && MasksOf(v).alpha);
}

int TableEntries(const BitmapVariant &v)
{
    if (!Indexed(v.bits) || v.coding == BitmapCoding::Png)
        return 0;
    // A negative count asks for the full table, 16 entries at 4 bits; any other count is taken as
    // it is, shorter or longer than the indices need.
    return v.tableEntries < 0 ? 1 << v.bits : v.tableEntries;
}

// An unwritten pixel of a run-length bitmap, in file order (row 0 first in the file): a gap
// inside a row, the end of a row, a jump over rows and the end of the bitmap.
bool Skipped(int x, int fileRow, QSize size)
{
    const int w = size.width(), h = size.height();
    // The gaps make RunLengthRows use its different escapes. In a picture 16 wide, row 3 stops
    // before x 8, row 4 is empty and row 5 starts at x 9, which takes one jump of 1 across and 2
    // rows on.
    return (fileRow == 1 && x >= 1 && x < 4) || (fileRow == 2 && x >= w - 3)
           || (fileRow == 3 && x >= w / 2) || fileRow == 4 || (fileRow == 5 && x <= w / 2)
           || (fileRow == h - 1 && x >= w / 2);
}

// sRGB's transfer function, for the linear samples of 64-bit pixels.
double Encoded(double linear)
{
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// 8192 stands for 1.0. Only colours go through the transfer function: a colour sample of 4096
// becomes 188, while an alpha of 4096 becomes 128.
quint8 FromFixed(qint16 sample, bool colour)
{
    const double linear = std::clamp(sample / 8192.0, 0.0, 1.0);
    return quint8(std::lround(255 * (colour ? Encoded(linear) : linear)));
}

Pixels MakePixels(const BitmapVariant &v)
{
    Pixels p;
    p.size = v.size;
    const int w = v.size.width(), h = v.size.height();
    p.values.resize(size_t(w) * h);
    p.written.assign(size_t(w) * h, true);
    p.expected = QImage(v.size, QImage::Format_ARGB32);
    const bool rle = v.coding == BitmapCoding::Rle4 || v.coding == BitmapCoding::Rle8
                     || v.coding == BitmapCoding::Rle24;
    const ChannelMasks m = MasksOf(v);
    // An alpha channel that is zero throughout is expected to be ignored, so such a picture is
    // opaque rather than invisible.
    const bool alpha = AlphaGiven(v) && !v.zeroAlpha;
    // A table longer than the pixel's range adds no colour that an index could reach, so the count
    // is capped at 1 << bits.
    const int entries = std::min(TableEntries(v), Indexed(v.bits) ? 1 << v.bits : 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int fileRow = v.topDown ? y : h - 1 - y;
            if (rle && v.skips && Skipped(x, fileRow, v.size)) {
                p.written[size_t(y) * w + x] = false;
                p.expected.setPixel(x, y, qRgba(0, 0, 0, 0));
                continue;
            }
            quint64 &value = p.Value(x, y);
            QRgb colour;
            if (v.bits == 64) {
                // Blue, green, red and alpha in 16 bits each, fixed point with 13 bits after
                // the point, linear: a little below 0 and above 1 too, which clamp.
                const qint16 b = qint16(Channel(x, y, 2, 10239) - 1024);
                // Channel gives 0 to 10239, so a sample lies between -1024 and 9215, or -0.125 and
                // about 1.125.
                const qint16 g = qint16(Channel(x, y, 1, 10239) - 1024);
                const qint16 r = qint16(Channel(x, y, 0, 10239) - 1024);
                const qint16 a = 8192;
                // Each sample passes through quint16 first; widened directly, a negative one would
                // set all the bits of the channels above it.
                value = quint64(quint16(b)) | quint64(quint16(g)) << 16 | quint64(quint16(r)) << 32
                        | quint64(quint16(a)) << 48;
                colour = qRgba(FromFixed(r, true), FromFixed(g, true), FromFixed(b, true),
                               FromFixed(a, false));
            } else if (!Indexed(v.bits)) {
                // Run-length pixels repeat in the left half, in runs of 6.
                const int cx = rle && x < w / 2 ? x / 6 * 6 : x;
                const quint64 r = Channel(cx, y, 0, Max(m.red));
                const quint64 g = Channel(cx, y, 1, Max(m.green));
                const quint64 b = Channel(cx, y, 2, Max(m.blue));
                quint64 a = m.alpha ? Channel(cx, y, 3, Max(m.alpha)) : 0;
                if (v.zeroAlpha)
                    a = 0;
                // The alpha mask counts as used even where no reader is to honour it, so its bits
                // hold the channel and not garbage.
                const quint32 used = m.red | m.green | m.blue | m.alpha;
                const quint64 all = v.bits == 32 ? 0xffffffffu : (1u << v.bits) - 1;
                // Garbage goes only into bits of the pixel that no mask claims, turned by the
                // position so that it differs between pixels. With the default masks at 16 bits
                // that is bit 15 alone.
                value = (r << Shift(m.red)) | (g << Shift(m.green)) | (b << Shift(m.blue))
                        | (a << Shift(m.alpha))
                        | (~quint64(used) & all & std::rotl(Garbage, cx + y));
                colour = qRgba(Scaled(r, Max(m.red)), Scaled(g, Max(m.green)),
                               Scaled(b, Max(m.blue)), alpha ? Scaled(a, Max(m.alpha)) : 255);
            } else {
                const int index = v.coding == BitmapCoding::Huffman
                                      ? HuffmanIndex(x, y, w)
                                      : Index(x, y, w, 1 << v.bits, rle);
                value = index;
                // An index beyond the table is opaque black.
                colour = index < entries ? TableColour(index) : qRgb(0, 0, 0);
            }
            p.expected.setPixel(x, y, colour);
        }
    }
    return p;
}

// Entries are stored blue, green, red, with a fourth byte unless triples is set, as it is for the
// 12-byte header. That byte is never 255 for the first entries, so a reader that takes it for
// alpha shows itself.
QByteArray ColourTable(int entries, bool triples)
{
    QByteArray table;
    for (int i = 0; i < entries; ++i) {
        const QRgb c = TableColour(i);
        table += char(qBlue(c));
        table += char(qGreen(c));
        table += char(qRed(c));
        if (!triples)
            table += char(0x80 | i); // reserved, never alpha
    }
    return table;
}

QByteArray PlainRows(const BitmapVariant &v, Pixels &p)
{
    const int w = v.size.width(), h = v.size.height();
    // Rows are padded to whole 32-bit words: 5 pixels of 4 bits are 20 bits, and (20 + 31) / 32 *
    // 4 gives 4 bytes.
    const qint64 stride = (qint64(w) * v.bits + 31) / 32 * 4;
    QByteArray data;
    data.reserve(stride * h);
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        const int y = v.topDown ? fileRow : h - 1 - fileRow;
        QByteArray row(stride, '\0');
        auto *r = reinterpret_cast<uchar *>(row.data());
        for (int x = 0; x < w; ++x) {
            const quint64 value = p.Value(x, y);
            if (v.bits <= 8) {
                const qint64 bit = qint64(x) * v.bits;
                // The leftmost pixel takes the highest bits of a byte. At 4 bits pixel 0 is
                // shifted by 4 and pixel 1 by 0.
                r[bit / 8] |= uchar(value << (8 - v.bits - bit % 8));
            } else {
                for (int k = 0; k < v.bits / 8; ++k)
                    r[qint64(x) * (v.bits / 8) + k] = uchar(value >> (8 * k));
            }
        }
        // The padding after the last pixel, to the bit.
        for (qint64 bit = qint64(w) * v.bits; bit < stride * 8; ++bit)
            if (Garbage >> (bit % 32) & 1)
                r[bit / 8] |= uchar(0x80 >> (bit % 8));
        data += row;
    }
    return data;
}

// Run-length data of 4, 8 or 24 bits: runs where pixels repeat (for 4 bits, alternate),
// absolute stretches where they do not, the unwritten pixels skipped.
QByteArray RunLengthRows(const BitmapVariant &v, Pixels &p)
{
    const int w = v.size.width(), h = v.size.height();
    const int bits = v.bits;
    auto at = [&](int x, int fileRow) { return p.Value(x, v.topDown ? fileRow : h - 1 - fileRow); };
    auto written = [&](int x, int fileRow) {
        return p.Written(x, v.topDown ? fileRow : h - 1 - fileRow);
    };
    auto bgr = [](QByteArray &out, quint64 value) {
        out += char(value);
        out += char(value >> 8);
        out += char(value >> 16);
    };
    QByteArray out;
    auto stretch = [&](int fileRow, int x, int end) {
        // At 4 bits a run repeats a pair, so a pixel is compared with the first or second of the
        // run by its distance from the start. Two pixels therefore make a run there, whatever they
        // are.
        auto same = [&](int from, int i) {
            return bits == 4 ? at(i, fileRow) == at(from + (i - from) % 2, fileRow)
                             : at(i, fileRow) == at(from, fileRow);
        };
        auto runAt = [&](int from) {
            int n = 1;
            while (from + n < end && n < 255 && same(from, from + n))
                ++n;
            return n;
        };
        while (x < end) {
            const int run = runAt(x);
            // After a zero byte the counts 0, 1 and 2 are escapes, so a tail of one or two pixels
            // must be written as runs even where its pixels differ.
            if (run >= 3 || end - x < 3) {
                out += char(run);
                if (bits == 24)
                    bgr(out, at(x, fileRow));
                else if (bits == 4)
                    out += char(at(x, fileRow) << 4 | at(run > 1 ? x + 1 : x, fileRow));
                else
                    out += char(at(x, fileRow));
                x += run;
                continue;
            }
            // Absolute mode, of 3 pixels at least (fewer would be escapes), up to a run.
            int n = 3;
            // The stretch ends where a run of 3 would begin. The 8-bit pixels 1 2 3 4 4 4 4 give 0
            // 3 1 2 3, a padding 0, then the run 4 4.
            while (x + n < end && n < 255 && runAt(x + n) < 3)
                ++n;
            out += char(0);
            out += char(n);
            QByteArray literal;
            for (int i = 0; i < n; ++i) {
                // At 4 bits an even pixel opens a new byte in its high half and the next fills the
                // low half, so 5 pixels take 3 bytes before padding.
                if (bits == 24)
                    bgr(literal, at(x + i, fileRow));
                else if (bits == 8)
                    literal += char(at(x + i, fileRow));
                else if (i % 2 == 0)
                    literal += char(at(x + i, fileRow) << 4);
                else
                    literal[i / 2] = char(literal[i / 2] | at(x + i, fileRow));
            }
            if (literal.size() % 2)
                literal += char(0); // to a 16-bit boundary
            out += literal;
            x += n;
        }
    };
    int fileRow = 0, x = 0;
    while (fileRow < h) {
        if (x == w) {
            // The length is passed because the codes contain zero bytes, which would otherwise end
            // the string. The last row closes with the end of the bitmap in place of an end of
            // line.
            out += QByteArray(fileRow == h - 1 ? "\0\1" : "\0\0", 2);
            ++fileRow;
            x = 0;
            continue;
        }
        if (!written(x, fileRow)) {
            // Looks for the next written pixel in file order, going on into later rows.
            int nx = x, nr = fileRow;
            while (nr < h && !written(nx, nr)) {
                if (++nx == w)
                    nx = 0, ++nr;
            }
            // Nothing more is written, so the end of the bitmap comes early and stands for all
            // that is left.
            if (nr == h) {
                out += QByteArray("\0\1", 2);
                break;
            }
            // A jump's offsets are unsigned and cannot go left. When the next pixel lies further
            // left in a later row, the row is ended first and the search starts again from x 0.
            if (nr == fileRow || nx >= x) {
                out += char(0);
                out += char(2);
                out += char(nx - x);
                out += char(nr - fileRow);
                fileRow = nr;
                x = nx;
            } else {
                out += QByteArray("\0\0", 2);
                ++fileRow;
                x = 0;
            }
            continue;
        }
        int end = x;
        while (end < w && written(end, fileRow))
            ++end;
        stretch(fileRow, x, end);
        x = end;
    }
    return out;
}

// The codes of CCITT T.4's one-dimensional coding: terminating codes for runs of 0 to 63,
// make-up codes for multiples of 64 up to 1728, and the make-up codes both colours share from
// 1792 to 2560.
const char *const WhiteTerminating[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"};
// Entry i is the code for a run of 64 * (i + 1) pixels.
const char *const WhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"};
const char *const BlackTerminating[64] = {
    "0000110111",   "010",          "11",           "10",           "011",          "0011",
    "0010",         "00011",        "000101",       "000100",       "0000100",      "0000101",
    "0000111",      "00000100",     "00000111",     "000011000",    "0000010111",   "0000011000",
    "0000001000",   "00001100111",  "00001101000",  "00001101100",  "00000110111",  "00000101000",
    "00000010111",  "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111"};
const char *const BlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101"};
// Entry i is the code for 1792 + 64 * i pixels, so the last one is 2560.
const char *const SharedMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};
const char EndOfLine[] = "000000000001";

// Bits written from the most significant bit of each byte.
class BitWriter
{
public:
    // Takes the code as a string of the characters 0 and 1. A new byte starts as zero when the
    // bits reach its edge, so only ones need setting and the last byte is padded with zeros.
    void Put(const char *code)
    {
        for (; *code; ++code) {
            if (m_bits % 8 == 0)
                m_bytes += char(0);
            if (*code == '1')
                m_bytes[m_bits / 8] = char(m_bytes[m_bits / 8] | 0x80 >> (m_bits % 8));
            ++m_bits;
        }
    }
    // Writes a run as make-up codes and one terminating code. 3000 pixels give 2560, which leaves
    // 440; then 384 from entry 5, and 56 to terminate.
    void Run(int length, bool black)
    {
        // Tables chosen by pointer: GCC 12 with -fsanitize=undefined miscompiles an index into
        // a conditional expression of array type.
        const char *const *makeUp = black ? BlackMakeUp : WhiteMakeUp;
        const char *const *terminating = black ? BlackTerminating : WhiteTerminating;
        // Exactly 2560 is left to the shared table below, where 2560 / 64 - 28 is its last entry.
        for (; length > 2560; length -= 2560)
            Put(SharedMakeUp[12]);
        if (length >= 1792)
            Put(SharedMakeUp[length / 64 - 28]);
        else if (length >= 64)
            Put(makeUp[length / 64 - 1]);
        // Written even for a remainder of 0, since a make-up code alone does not finish a run: 64
        // pixels are the code for 64 and the code for 0.
        Put(terminating[length % 64]);
    }
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qint64 m_bits = 0;
};

// 1-D Huffman rows: each begins with an end of line and a white run (perhaps of none), and
// rows are not padded to bytes; the end of the page is six ends of line.
QByteArray HuffmanRows(const BitmapVariant &v, Pixels &p)
{
    const int w = v.size.width(), h = v.size.height();
    BitWriter out;
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        // Rows go bottom up here whatever topDown says.
        const int y = h - 1 - fileRow;
        out.Put(EndOfLine);
        bool black = false;
        for (int x = 0; x < w;) {
            int end = x;
            // Index 1 is black. When a row begins black this first loop finds nothing, so a white
            // run of 0 is written and the colour turns; the runs after it are never empty.
            while (end < w && (p.Value(end, y) == 1) == black)
                ++end;
            out.Run(end - x, black);
            black = !black;
            x = end;
        }
    }
    for (int i = 0; i < 6; ++i)
        out.Put(EndOfLine);
    return out.Bytes();
}

QByteArray Png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        qFatal("cannot write a PNG");
    return bytes;
}

// Bit fields and Huffman share the number 3. A header of 64 bytes is what makes it mean Huffman.
quint32 Compression(const BitmapVariant &v)
{
    switch (v.coding) {
    case BitmapCoding::Plain:
        return 0;
    case BitmapCoding::Rle8:
        return 1;
    case BitmapCoding::Rle4:
        return 2;
    case BitmapCoding::BitFields:
        return 3;
    case BitmapCoding::Rle24:
        return 4;
    case BitmapCoding::Huffman:
        return 3;
    case BitmapCoding::Png:
        return 5;
    case BitmapCoding::AlphaBitFields:
        return 6;
    }
    return 0;
}

QByteArray InfoHeader(const BitmapVariant &v, quint32 imageBytes, int entries)
{
    QByteArray h;
    const int w = v.size.width(), height = v.size.height();
    Append32(h, v.header);
    // The shortest header has 16-bit sizes and ends after the depth, so it can state neither a
    // coding nor rows stored top down.
    if (v.header == 12) {
        Append16(h, w);
        Append16(h, height);
        Append16(h, 1);
        Append16(h, v.bits);
        return h;
    }
    Append32(h, w);
    // A negative height marks rows stored from the top down.
    Append32(h, v.topDown ? -height : height);
    Append16(h, 1);
    Append16(h, v.coding == BitmapCoding::Png ? 0 : v.bits);
    if (v.header == 16)
        return h;
    Append32(h, Compression(v));
    Append32(h, imageBytes);
    Append32(h, 2835);
    Append32(h, 2835);
    // 0 stands for the full table: 16 entries at 4 bits are written as 0, but 10 as 10.
    Append32(h, !Indexed(v.bits) || entries == 1 << v.bits ? 0 : entries);
    Append32(h, 0);
    // Brings the 40 bytes so far to the header's stated length, filling with zeros, so that the
    // offsets written below exist.
    h.resize(v.header, '\0');
    // The masks begin right after the first 40 bytes, so three need a header of 52 and alpha one
    // of 56. A 64-byte header has other fields there.
    if (v.header >= 52 && v.header != 64 && v.coding == BitmapCoding::BitFields) {
        // The masks are written as given, not cut by MasksOf, so a reader has to ignore the bits
        // beyond the pixel itself.
        Put32(h, 40, v.masks.red);
        Put32(h, 44, v.masks.green);
        Put32(h, 48, v.masks.blue);
        if (v.header >= 56)
            Put32(h, 52, v.masks.alpha);
    }
    if (v.header >= 108)
        Put32(h, 56, 0x73524742); // the colour space is sRGB
    if (v.header >= 124)
        Put32(h, 108, 4); // rendering intent: pictures
    return h;
}

} // namespace

// The parts follow one another as file header, info header, masks, colour table, gap and pixel
// data. The expected image must come from the same Pixels that was encoded, which is why the PNG
// case replaces p.
Fixture WriteBitmap(const BitmapVariant &v)
{
    Pixels p = MakePixels(v);
    QByteArray data;
    switch (v.coding) {
    case BitmapCoding::Rle4:
    case BitmapCoding::Rle8:
    case BitmapCoding::Rle24:
        data = RunLengthRows(v, p);
        break;
    case BitmapCoding::Huffman:
        data = HuffmanRows(v, p);
        break;
    case BitmapCoding::Png: {
        // The pixels of 32-bit bit fields with alpha, as a PNG holds them.
        BitmapVariant asAlpha = v;
        asAlpha.bits = 32;
        asAlpha.coding = BitmapCoding::AlphaBitFields;
        asAlpha.masks = {0xff0000, 0xff00, 0xff, 0xff000000};
        // The PNG is made from the expected image itself, and as PNG is lossless it should decode
        // to the same pixels.
        p = MakePixels(asAlpha);
        data = Png(p.expected);
        break;
    }
    default:
        data = PlainRows(v, p);
    }
    const int entries = TableEntries(v);
    QByteArray masks;
    // A 40-byte header has no room for masks, so they follow it; longer ones carry them inside,
    // from InfoHeader.
    if (v.header == 40 && v.coding == BitmapCoding::BitFields) {
        Append32(masks, v.masks.red);
        Append32(masks, v.masks.green);
        Append32(masks, v.masks.blue);
    } else if (v.coding == BitmapCoding::AlphaBitFields) {
        Append32(masks, v.masks.red);
        Append32(masks, v.masks.green);
        Append32(masks, v.masks.blue);
        Append32(masks, v.masks.alpha);
    }
    const QByteArray info = InfoHeader(v, data.size(), entries);
    const QByteArray table = ColourTable(entries, v.header == 12);
    // Lies between the table and the pixels, so only a reader that goes by the stored offset finds
    // the first row.
    QByteArray gap;
    for (int i = 0; i < v.gap; ++i)
        gap += char(Garbage >> (i % 4 * 8));
    const QByteArray before = info + masks + table + gap;
    QByteArray file("BM");
    Append32(file, 14 + before.size() + data.size());
    Append32(file, 0);
    // Where the pixels begin, the gap included. A 40-byte header with a full 8-bit table and no
    // gap gives 14 + 40 + 1024 = 1078.
    Append32(file, 14 + before.size());
    return {file + before + data, p.expected};
}

Fixture WriteIcon(const IconVariant &v)
{
    const int w = v.size.width(), h = v.size.height();
    QByteArray image;
    QImage expected;
    if (v.png) {
        BitmapVariant asAlpha{v.size, 32};
        asAlpha.coding = BitmapCoding::AlphaBitFields;
        asAlpha.masks = {0xff0000, 0xff00, 0xff, 0xff000000};
        expected = MakePixels(asAlpha).expected;
        image = Png(expected);
    } else {
        BitmapVariant colours{v.size, v.bits};
        const bool alpha = v.bits == 32 && !v.zeroAlpha;
        // Alpha bit fields serve here to make MakePixels produce an alpha channel; the header's
        // coding is reset further down.
        if (v.bits == 32) {
            colours.coding = BitmapCoding::AlphaBitFields;
            colours.masks = {0xff0000, 0xff00, 0xff, 0xff000000};
            colours.zeroAlpha = v.zeroAlpha;
        }
        Pixels p = MakePixels(colours);
        expected = p.expected;
        // Encoded before the mask is applied, so pixels that the mask hides still hold their
        // colours in the file.
        QByteArray xorRows = PlainRows(colours, p);
        // The mask: a frame and a pattern inside it transparent, except where alpha says.
        const int maskStride = (w + 31) / 32 * 4;
        QByteArray andRows(qint64(maskStride) * h, '\0');
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool clear =
                    x == 0 || y == 0 || x == w - 1 || y == h - 1 || (x * 3 + y) % 7 == 0;
                if (!clear || alpha)
                    continue;
                // The mask is stored bottom up, one bit a pixel with the leftmost highest; a set
                // bit is transparent. With real alpha the mask stays all zero.
                andRows[(h - 1 - y) * maskStride + x / 8] |= char(0x80 >> (x % 8));
                expected.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
        // An icon's header counts the colour rows and the mask rows together. This must come after
        // MakePixels and PlainRows, which need the true height.
        colours.size = QSize(w, 2 * h);
        const int entries = TableEntries(colours);
        image = InfoHeader(colours, xorRows.size() + andRows.size(), entries);
        // Byte 16 is the compression field.
        Put32(image, 16, 0); // no bit fields in an icon's image
        image += ColourTable(entries, false) + xorRows + andRows;
    }
    QByteArray file;
    Append16(file, 0);
    Append16(file, 1);
    Append16(file, 1);
    // A side is one byte, in which 256 wraps to 0, the value that stands for 256.
    file += char(w % 256);
    file += char(h % 256);
    file += char(v.png || v.bits >= 8 ? 0 : 1 << v.bits);
    file += char(0);
    Append16(file, 1);
    Append16(file, v.png ? 32 : v.bits);
    Append32(file, image.size());
    // The image follows the 6-byte directory and its single 16-byte entry.
    Append32(file, 6 + 16);
    return {file + image, expected};
}
