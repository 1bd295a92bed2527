#include "platform/pictures/BitmapDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <QtEndian>

#include "platform/pictures/BitmapHeader.h"
#include "platform/pictures/FileWindow.h"
#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureBounds.h"
#include "platform/pictures/PictureScaler.h"

namespace {

enum Compression { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, Jpeg = 4, Png = 5, AlphaFields = 6 };
// OS/2 2.x reuses two numbers.
enum Os2Compression { Huffman1D = 3, Rle24 = 4 };

// The bytes need not be aligned for T. Nothing is checked here: the caller makes sure that offset
// and the size of T lie within bytes.
template <typename T> T Field(QByteArrayView bytes, qint64 offset)
{
    return qFromLittleEndian<T>(bytes.data() + offset);
}

// Windows headers have masks after 40 bytes; the OS/2 2.x header of 64 has other fields there.
bool IsOs2(quint32 headerSize)
{
    // Of the sizes from 16 to 64 only 40, 52 and 56 count as Windows headers; 108 and 124 are
    // above the range and so are Windows too.
    return headerSize == 12
           || (headerSize >= 16 && headerSize <= 64 && headerSize != 40 && headerSize != 52
               && headerSize != 56);
}

// A 64-bit pixel is four signed 16-bit fixed-point samples with 13 fraction bits (8192 is
// 1.0), blue, green, red and alpha; the colours are linear light, so they are encoded as sRGB
// here, and alpha is linear. Samples outside 0 to 1 are clamped.
const std::array<uchar, 8193> &LinearToSrgb()
{
    // Built once, on first use. It has 8193 entries because 8192, which is 1.0, is itself an
    // index. Linear 4096, or 0.5, becomes about 0.735 and is stored as 188.
    static const std::array<uchar, 8193> table = [] {
        std::array<uchar, 8193> t{};
        for (int v = 0; v <= 8192; ++v) {
            const double c = v / 8192.0;
            const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
            t[size_t(v)] = uchar(std::lround(std::clamp(s, 0.0, 1.0) * 255));
        }
        return t;
    }();
    return table;
}

// A pixel of bit fields, of 16, 24 or 32 bits.
quint32 FieldPixel(const uchar *at, int bits)
{
    if (bits == 16)
        return qFromLittleEndian<quint16>(at);
    if (bits == 24)
        return quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16;
    return qFromLittleEndian<quint32>(at);
}

int Sample64(const uchar *at)
{
    // The sample is signed, so a negative one becomes 0 and not a huge index; the result always
    // fits the table of LinearToSrgb.
    return std::clamp<int>(qFromLittleEndian<qint16>(at), 0, 8192);
}

void Rgb24Row(const uchar *in, QRgb *out, int width)
{
    int x = 0;
    // Four pixels from three little-endian words, fewer reads than a word each, while a pixel
    // follows them.
    for (; x + 4 < width; x += 4, in += 12) {
        const quint32 a = qFromLittleEndian<quint32>(in), b = qFromLittleEndian<quint32>(in + 4),
                      c = qFromLittleEndian<quint32>(in + 8);
        out[x] = 0xff000000u | (a & 0x00ffffffu);
        out[x + 1] = 0xff000000u | a >> 24 | (b & 0xffffu) << 8;
        out[x + 2] = 0xff000000u | b >> 16 | (c & 0xffu) << 16;
        out[x + 3] = 0xff000000u | c >> 8;
    }
    // Blue, green and red read as one word; the byte after them is the next pixel's, except
    // after the last.
    for (; x < width - 1; ++x, in += 3)
        out[x] = 0xff000000u | (qFromLittleEndian<quint32>(in) & 0x00ffffffu);
    out[x] = qRgb(in[2], in[1], in[0]);
}

void Rgb64Row(const uchar *in, QRgb *out, int width, bool alpha)
{
    const std::array<uchar, 8193> &srgb = LinearToSrgb();
    for (int x = 0; x < width; ++x, in += 8) {
        const int a = alpha ? (Sample64(in + 6) * 255 + 4096) / 8192 : 255;
        out[x] = qRgba(srgb[size_t(Sample64(in + 4))], srgb[size_t(Sample64(in + 2))],
                       srgb[size_t(Sample64(in))], a);
    }
}

// The codes of 1-D modified Huffman coding: run lengths of white and of black, terminating
// (0 to 63) and make-up (64 to 1728), then the make-up codes both colours share.
constexpr const char *WhiteCodes[] = {
    "00110101", "000111", "0111", "1000", "1011", "1100", "1110", "1111", "10011", "10100", "00111",
    "01000", "001000", "000011", "110100", "110101", "101010", "101011", "0100111", "0001100",
    "0001000", "0010111", "0000011", "0000100", "0101000", "0101011", "0010011", "0100100",
    "0011000", "00000010", "00000011", "00011010", "00011011", "00010010", "00010011", "00010100",
    "00010101", "00010110", "00010111", "00101000", "00101001", "00101010", "00101011", "00101100",
    "00101101", "00000100", "00000101", "00001010", "00001011", "01010010", "01010011", "01010100",
    "01010101", "00100100", "00100101", "01011000", "01011001", "01011010", "01011011", "01001010",
    "01001011", "00110010", "00110011", "00110100",
    // 64, 128, ... 1728
    "11011", "10010", "010111", "0110111", "00110110", "00110111", "01100100", "01100101",
    "01101000", "01100111", "011001100", "011001101", "011010010", "011010011", "011010100",
    "011010101", "011010110", "011010111", "011011000", "011011001", "011011010", "011011011",
    "010011000", "010011001", "010011010", "011000", "010011011"};
constexpr const char *BlackCodes[] = {
    "0000110111", "010", "11", "10", "011", "0011", "0010", "00011", "000101", "000100", "0000100",
    "0000101", "0000111", "00000100", "00000111", "000011000", "0000010111", "0000011000",
    "0000001000", "00001100111", "00001101000", "00001101100", "00000110111", "00000101000",
    "00000010111", "00000011000", "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010", "000011010011",
    "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
    "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111",
    "000001100100", "000001100101", "000001010010", "000001010011", "000000100100", "000000110111",
    "000000111000", "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
    // 64, 128, ... 1728
    "0000001111", "000011001000", "000011001001", "000001011011", "000000110011", "000000110100",
    "000000110101", "0000001101100", "0000001101101", "0000001001010", "0000001001011",
    "0000001001100", "0000001001101", "0000001110010", "0000001110011", "0000001110100",
    "0000001110101", "0000001110110", "0000001110111", "0000001010010", "0000001010011",
    "0000001010100", "0000001010101", "0000001011010", "0000001011011", "0000001100100",
    "0000001100101"};
// 1792, 1856, ... 2560
constexpr const char *SharedCodes[] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111"};
// Bounds both the tables and the number of bits tried before a code is given up, so it must be no
// less than the longest string above.
constexpr int LongestCode = 13;

// A run length by code length and code, -1 where no code is.
using CodeTable = std::array<std::vector<qint16>, LongestCode + 1>;

// 64 terminating codes and 27 make-up codes. The run length comes from a string's position, so a
// missing or extra one would shift the runs after it.
static_assert(std::size(WhiteCodes) == 91 && std::size(BlackCodes) == 91);

// Keeps one table for each code length, indexed by the code's bits as a number. The length must be
// part of the key because leading zeros count: "0111" is a white run of 2, "00111" one of 10, and
// both have the value 7.
CodeTable MakeCodeTable(const char *const (&codes)[91])
{
    CodeTable table;
    for (int length = 1; length <= LongestCode; ++length)
        table[size_t(length)].assign(size_t(1) << length, -1);
    const auto add = [&](const char *code, int run) {
        const int length = int(std::strlen(code));
        table[size_t(length)][std::stoul(code, nullptr, 2)] = qint16(run);
    };
    // Positions 0 to 63 are the run itself; from 64 on they are multiples of 64: position 64 gives
    // 64 and position 90 gives 27 * 64 = 1728.
    for (int i = 0; i < 91; ++i)
        add(codes[i], i < 64 ? i : (i - 63) * 64);
    for (int i = 0; i < 13; ++i)
        add(SharedCodes[i], 1792 + 64 * i);
    return table;
}

// Reads a region of the file byte by byte, a buffer's worth at a time.
class ByteReader
{
public:
    ByteReader(FileWindow &data, qint64 at) : m_data(data), m_at(at) {}
    int Next()
    {
        // A new piece is fetched only when the last one is used up. At the end nothing is advanced
        // and -1 is returned, which no byte from 0 to 255 can be mistaken for.
        if (m_left == 0 && !(m_bytes = m_data.From(m_at, m_left)))
            return -1;
        --m_left;
        ++m_at;
        return *m_bytes++;
    }

private:
    FileWindow &m_data;
    qint64 m_at;
    const uchar *m_bytes = nullptr;
    qint64 m_left = 0;
};

// The bits of a byte stream, the most significant first.
class BitReader
{
public:
    explicit BitReader(ByteReader &bytes) : m_bytes(bytes) {}
    int Next()
    {
        // At the end of the data the count stays 0, so later calls ask for a byte again instead of
        // shifting the -1 about.
        if (m_count == 0) {
            m_byte = m_bytes.Next();
            if (m_byte < 0)
                return -1;
            m_count = 8;
        }
        --m_count;
        // The count has already gone down, so a fresh byte is shifted by 7 first: 0xA0 gives 1, 0,
        // 1 and then zeros.
        return (m_byte >> m_count) & 1;
    }

private:
    ByteReader &m_bytes;
    int m_byte = 0;
    int m_count = 0;
};

// The pixels of run-length data as stored: for 4 bits a nibble each, the high one first; for
// 8 a byte; for 24 three bytes, blue, green and red, as a colour.
template <int Bits> class RunPixels
{
public:
    explicit RunPixels(ByteReader &bytes) : m_bytes(bytes) {}
    // The next pixel, or -1 at the data's end.
    qint64 Next()
    {
        if constexpr (Bits == 4) {
            if (m_low) {
                m_low = false;
                return m_byte & 0x0f;
            }
            m_byte = m_bytes.Next();
            m_low = m_byte >= 0;
            return m_byte < 0 ? -1 : m_byte >> 4;
        } else if constexpr (Bits == 8) {
            return m_bytes.Next();
        } else {
            const int blue = m_bytes.Next(), green = m_bytes.Next(), red = m_bytes.Next();
            return red < 0 ? -1 : qint64(qRgb(red, green, blue));
        }
    }
    // Drops the rest of a byte that a run or a stretch leaves half read.
    void EndRun() { m_low = false; }
    static constexpr qint64 Bytes(qint64 pixels) { return (pixels * Bits + 7) / 8; }

private:
    ByteReader &m_bytes;
    int m_byte = 0;
    bool m_low = false; // the low nibble of m_byte is next
};

// Where run-length data writes: a pixel in a row, the rows begun and ended in order, and
// pixels beyond the row's width dropped.
template <typename Out> class RunPlace
{
public:
    RunPlace(Out &out, int width, int rows) : m_out(out), m_width(width), m_rows(rows)
    {
        m_out.Begin(0);
    }
    void Put(qint64 value)
    {
        if (m_x < m_width)
            m_out.Put(int(m_x), quint32(value));
        ++m_x;
    }
    // count pixels, first and second in turn.
    void Run(int count, qint64 first, qint64 second)
    {
        const qint64 within = std::clamp<qint64>(m_width - m_x, 0, count);
        for (int i = 0; i < within; ++i)
            m_out.Put(int(m_x + i), quint32(i % 2 ? second : first));
        m_x += count;
    }
    // False when it moves past the last row, which it has ended.
    bool Move(int right, int down)
    {
        m_x += right;
        for (; down > 0; --down) {
            m_out.End(m_row);
            if (++m_row >= m_rows)
                return false;
            m_out.Begin(m_row);
        }
        return true;
    }
    void ToRowStart() { m_x = 0; }
    // Ends the row it is in, and begins and ends every row after it.
    void Finish()
    {
        if (m_row >= m_rows)
            return;
        m_out.End(m_row);
        while (++m_row < m_rows) {
            m_out.Begin(m_row);
            m_out.End(m_row);
        }
    }

private:
    Out &m_out;
    const int m_width, m_rows;
    int m_row = 0;
    qint64 m_x = 0;
};

} // namespace

// Splits a mask into a shift and the largest value, and tabulates each value scaled to 0 to 255
// with rounding. For 0x03e0 the shift is 5 and max is 31, so a sample of 16 becomes (16 * 255 +
// 15) / 31 = 132.
void BitmapDecoder::Channel::Set(quint32 bits)
{
    mask = bits;
    shift = bits ? std::countr_zero(bits) : 0;
    max = bits >> shift;
    scaled.clear();
    // An empty table means either no channel at all or one wider than 16 bits, whose table would
    // be too big; Of tells the two apart by max.
    if (max == 0 || max > 0xffff)
        return;
    scaled.resize(size_t(max) + 1);
    for (quint32 v = 0; v <= max; ++v)
        scaled[v] = uchar((quint64(v) * 255 + max / 2) / max);
}

int BitmapDecoder::Channel::Of(quint32 pixel) const
{
    // A channel without a mask reads as 0. This must come first, since the division below would be
    // by zero.
    if (max == 0)
        return 0;
    // A mask with gaps in it keeps the bits between them.
    const quint32 v = std::min((pixel & mask) >> shift, max);
    return scaled.empty() ? int((quint64(v) * 255 + max / 2) / max) : scaled[v];
}

// What the steps of reading the headers share.
struct BitmapDecoder::Headers {
    QByteArrayView head;
    BitmapInfo info;
    qint64 begin = 0;   // where head lies in the file
    qint64 infoAt = 0;  // the information header, in head
    qint64 tableAt = 0; // the colour table, in head: after the masks that follow the header
    bool os2 = false;   // which decides what the compression field means, and where masks are
};

BitmapDecoder::Result BitmapDecoder::Read(QByteArrayView head, qint64 begin, qint64 end,
                                          Source source)
{
    BitmapDecoder d;
    d.m_icon = source == Source::IconImage;
    d.m_end = end;
    std::optional<Headers> headers = d.ReadShape(head, begin);
    if (!headers || !d.ReadCoding(*headers) || !d.ReadMasks(*headers)
        || !d.ReadColourTable(*headers))
        return "bad header";
    if (d.m_embedded != Embedded::None)
        return d;
    if (!d.PlaceRows())
        return "too large for its data";
    if (!MayAllocatePicture(d.Size(), d.Indexed() ? QImage::Format_Indexed8 : QImage::Format_RGB32))
        return "too large";
    return d;
}

std::optional<BitmapDecoder::Headers> BitmapDecoder::ReadShape(QByteArrayView head, qint64 begin)
{
    const qint64 infoAt = m_icon ? 0 : BitmapFileHeaderBytes;
    const std::optional<BitmapInfo> info =
        ReadBitmapInfo(head.sliced(std::min(infoAt, head.size())));
    if (!info || !info->Sound())
        return std::nullopt;
    // An icon's image is as high as its rows and its mask's together.
    const qint64 rows = m_icon ? info->Rows() / 2 : info->Rows();
    if (rows <= 0 || rows > std::numeric_limits<int>::max())
        return std::nullopt;
    m_width = info->width;
    m_rows = int(rows);
    m_topDown = info->height < 0;
    m_bits = info->bits;
    m_stride = info->Stride();
    return Headers{head, *info, begin, infoAt, infoAt + info->headerSize, IsOs2(info->headerSize)};
}

bool BitmapDecoder::ReadCoding(const Headers &h)
{
    const quint32 compression = h.info.compression;
    if (h.os2 && compression == Huffman1D && m_bits == 1)
        m_coding = Coding::Huffman;
    else if (h.os2 && compression == Rle24 && m_bits == 24)
        m_coding = Coding::Rle24;
    else if (compression == Rle8 && m_bits == 8)
        m_coding = Coding::Rle8;
    else if (compression == Rle4 && m_bits == 4)
        m_coding = Coding::Rle4;
    else if (!h.os2 && (compression == Jpeg || compression == Png) && !m_icon)
        m_embedded = compression == Png ? Embedded::Png : Embedded::Jpeg;
    else if (!h.os2 && (compression == BitFields || compression == AlphaFields)
             && (m_bits == 16 || m_bits == 24 || m_bits == 32))
        m_coding = Coding::Fields;
    else if (compression != Rgb || !ReadUncompressedCoding())
        return false;
    // An icon's mask follows rows of a known length.
    return !m_icon || !Compressed();
}

bool BitmapDecoder::ReadUncompressedCoding()
{
    switch (m_bits) {
    case 1:
    case 2:
    case 4:
    case 8:
        m_coding = Coding::Indexed;
        return true;
    case 16:
    case 32:
        m_coding = Coding::Fields; // of the depth's own masks
        return true;
    case 24:
        m_coding = Coding::Rgb24;
        return true;
    case 64:
        m_coding = Coding::Rgb64;
        return true;
    default:
        return false;
    }
}

// Bit fields: in the header from 52 bytes on, else in the 12 or 16 bytes after it; without
// them, the depth's own.
bool BitmapDecoder::ReadMasks(Headers &h)
{
    // A 64-bit pixel has an alpha sample of its own.
    m_alphaGiven = m_coding == Coding::Rgb64;
    if (m_coding != Coding::Fields)
        return true;
    const quint32 compression = h.info.compression;
    std::array<quint32, 4> masks{};
    if (compression == BitFields || compression == AlphaFields) {
        const int count = compression == AlphaFields ? 4 : 3;
        const bool inHeader = h.info.headerSize >= 52;
        const qint64 at = inHeader ? h.infoAt + 40 : h.tableAt;
        const int given = inHeader ? (h.info.headerSize >= 56 ? 4 : 3) : count;
        if (at + 4 * given > h.head.size())
            return false;
        for (int i = 0; i < given; ++i)
            masks[size_t(i)] = Field<quint32>(h.head, at + 4 * i);
        if (!inHeader)
            h.tableAt += 4 * count;
    } else if (m_bits == 16) {
        masks = {0x7c00, 0x03e0, 0x001f, 0};
    } else {
        // An icon's 32-bit image carries alpha.
        masks = {0xff0000, 0xff00, 0xff, m_icon ? 0xff000000 : 0};
    }
    // A mask's bits beyond the pixel's are none of its.
    if (m_bits < 32)
        for (quint32 &m : masks)
            m &= (1u << m_bits) - 1;
    m_red.Set(masks[0]);
    m_green.Set(masks[1]);
    m_blue.Set(masks[2]);
    m_alpha.Set(masks[3]);
    m_alphaGiven = masks[3] != 0;
    return true;
}

// The colour table, and where the pixels begin: only as many entries are read as the depth can
// index; the rest are opaque black.
bool BitmapDecoder::ReadColourTable(const Headers &h)
{
    const int entryBytes = h.info.headerSize == 12 ? 3 : 4;
    const qint64 depthColours = Indexed() ? qint64(1) << m_bits : 0;
    qint64 claimed = h.info.coloursUsed ? qint64(h.info.coloursUsed) : depthColours;
    if (m_icon) {
        // The pixels follow the table, as long as its header claims.
        m_pixelsAt = h.begin + h.tableAt + claimed * entryBytes;
    } else {
        const quint32 pixelsAt = Field<quint32>(h.head, 10);
        if (pixelsAt < h.tableAt)
            return false;
        m_pixelsAt = h.begin + pixelsAt;
        // The pixels are where the file header says, whatever room that leaves the table.
        claimed = std::min<qint64>(claimed, (pixelsAt - h.tableAt) / entryBytes);
    }
    if (m_pixelsAt > m_end)
        return false;
    if (!Indexed())
        return true;
    m_colours.fill(qRgb(0, 0, 0), 256);
    const qint64 colours =
        std::min<qint64>({claimed, depthColours, (h.head.size() - h.tableAt) / entryBytes});
    const auto *bgr = reinterpret_cast<const uchar *>(h.head.data() + h.tableAt);
    QRgb *table = m_colours.data(); // one detach for all the entries
    for (qint64 i = 0; i < colours; ++i, bgr += entryBytes)
        table[i] = qRgb(bgr[2], bgr[1], bgr[0]);
    return true;
}

// Where the rows lie, and an icon image's mask after them when the region holds it. False when
// the region cannot hold every uncompressed row, or compressed data claims more pixels a byte
// than it may.
bool BitmapDecoder::PlaceRows()
{
    const qint64 data = m_end - m_pixelsAt;
    // Divided: the product of the header's fields may not fit 64 bits.
    if (Compressed() ? !CompressedDataCanFill(m_width, m_rows, data) : m_rows > data / m_stride)
        return false;
    if (m_icon) {
        m_maskAt = m_pixelsAt + m_stride * m_rows;
        m_maskStride = (qint64(m_width) + 31) / 32 * 4;
        m_masked = m_rows <= (m_end - m_maskAt) / m_maskStride;
    }
    return true;
}

bool BitmapDecoder::Indexed() const
{
    if (m_embedded != Embedded::None)
        return false;
    return m_coding == Coding::Indexed || m_coding == Coding::Huffman || m_coding == Coding::Rle4
           || m_coding == Coding::Rle8;
}

bool BitmapDecoder::Compressed() const
{
    return m_coding == Coding::Rle4 || m_coding == Coding::Rle8 || m_coding == Coding::Rle24
           || m_coding == Coding::Huffman;
}

bool BitmapDecoder::Plain() const
{
    // For these Prepare has no need to read pixels: there is no icon mask, no alpha to look for
    // and no compressed data to walk.
    return !m_icon && !m_alphaGiven
           && (m_coding == Coding::Indexed || m_coding == Coding::Rgb24
               || m_coding == Coding::Fields);
}

// Final only after Prepare. Pixels that run-length data skips must be transparent: an unused index
// can stand for that, and when all 256 are in use the picture needs colours with alpha. An icon
// always has alpha, since its mask may clear pixels.
QImage::Format BitmapDecoder::Format() const
{
    if (m_icon)
        return QImage::Format_ARGB32;
    if (Indexed())
        return m_complete || m_spare >= 0 ? QImage::Format_Indexed8 : QImage::Format_ARGB32;
    if (m_coding == Coding::Rle24)
        return m_complete ? QImage::Format_RGB32 : QImage::Format_ARGB32;
    return m_alphaUsed ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// Where rows go: straight into the target when it is of the full size, else through a row of
// its own, scaled into the target, or dropped when there is no target.
class BitmapDecoder::Rows
{
public:
    Rows(QImage &target, const BitmapDecoder &bitmap, ReadMemory &memory)
        : m_bitmap(bitmap), m_indexed(target.format() == QImage::Format_Indexed8)
    {
        if (target.size() == bitmap.Size()) {
            if (m_indexed)
                target.setColorTable(bitmap.m_colours);
            m_lines = target.bits(); // one detach for all the rows
            m_lineBytes = target.bytesPerLine();
            return;
        }
        const PictureScaler::Input layout = Layout(bitmap);
        m_scaler.emplace(target, bitmap.Size(), layout);
        m_stored = layout != PictureScaler::Input::Argb32;
        // A row as decoded, and its colours when it holds indices.
        m_row = reinterpret_cast<uchar *>(memory.NewBytes(qint64(bitmap.m_width) * 8));
        m_colours = reinterpret_cast<QRgb *>(m_row + qint64(bitmap.m_width) * 4);
        m_indexed = bitmap.Format() == QImage::Format_Indexed8;
    }

    int Y(int stored) const { return m_bitmap.m_topDown ? stored : m_bitmap.m_rows - 1 - stored; }
    // An uncompressed row goes to the scaler as stored, with no pixel converted.
    bool Stored() const { return m_stored; }
    void DoneStored(int stored, const uchar *in) { m_scaler->Add(Y(stored), in); }
    bool Indexed() const { return m_indexed; }
    int Width() const { return m_bitmap.m_width; }
    uchar *Row(int stored) { return m_lines ? m_lines + m_lineBytes * Y(stored) : m_row; }
    void Done(int stored)
    {
        if (!m_scaler)
            return;
        const QRgb *colours = reinterpret_cast<const QRgb *>(m_row);
        if (m_indexed) {
            for (int x = 0; x < m_bitmap.m_width; ++x)
                m_colours[x] = m_bitmap.m_colours[m_row[x]];
            colours = m_colours;
        }
        m_scaler->Add(Y(stored), colours);
    }

private:
    // The layout of a stored row as the scaler takes it: an opaque one's as it is.
    static PictureScaler::Input Layout(const BitmapDecoder &bitmap)
    {
        if (bitmap.m_masked && !bitmap.m_alphaUsed)
            return PictureScaler::Input::Argb32; // the mask clears pixels
        if (bitmap.m_coding == Coding::Rgb24)
            return PictureScaler::Input::Bgr24;
        if (bitmap.m_coding == Coding::Fields && bitmap.m_bits == 32 && !bitmap.m_alphaUsed
            && bitmap.m_red.mask == 0xff0000 && bitmap.m_green.mask == 0xff00
            && bitmap.m_blue.mask == 0xff)
            return PictureScaler::Input::Bgrx32;
        return PictureScaler::Input::Argb32;
    }

    const BitmapDecoder &m_bitmap;
    bool m_indexed;
    uchar *m_lines = nullptr;
    qsizetype m_lineBytes = 0;
    std::optional<PictureScaler> m_scaler;
    bool m_stored = false;
    uchar *m_row = nullptr;
    QRgb *m_colours = nullptr;
};

void BitmapDecoder::IndexRow(const uchar *in, uchar *out) const
{
    const int w = m_width;
    switch (m_bits) {
    case 8:
        std::memcpy(out, in, size_t(w));
        break;
    case 4:
        // The high half of a byte is the left pixel: 0x3A gives 3 and then 10.
        for (int x = 0; x < w; ++x)
            out[x] = x % 2 ? in[x / 2] & 0x0f : in[x / 2] >> 4;
        break;
    case 2:
        // Four pixels to a byte, the leftmost in the top bits: pixel 5 is in byte 1, shifted down
        // by 6 - 2 * 1 = 4.
        for (int x = 0; x < w; ++x)
            out[x] = (in[x / 4] >> (6 - 2 * (x % 4))) & 3;
        break;
    // One bit for each pixel, the leftmost on top: pixel 10 is in byte 1, shifted down by 5.
    default:
        for (int x = 0; x < w; ++x)
            out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
    }
}

void BitmapDecoder::ColourRow(const uchar *in, QRgb *out) const
{
    if (m_coding == Coding::Rgb24)
        Rgb24Row(in, out, m_width);
    else if (m_coding == Coding::Rgb64)
        Rgb64Row(in, out, m_width, m_alphaUsed);
    else if (m_bits == 32 && m_red.mask == 0xff0000 && m_green.mask == 0xff00
             && m_blue.mask == 0xff)
        Bgra32Row(in, out);
    else if (m_bits == 16)
        FieldsRow<2>(in, out);
    else if (m_bits == 24)
        FieldsRow<3>(in, out);
    else
        FieldsRow<4>(in, out);
}

// The members in locals: out may alias them, and reading them again at every pixel would
// keep the loop from being vectorized.
void BitmapDecoder::Bgra32Row(const uchar *in, QRgb *out) const
{
    const int w = m_width;
    if (!m_alphaUsed) {
        for (int x = 0; x < w; ++x, in += 4)
            out[x] = qFromLittleEndian<quint32>(in) | 0xff000000u;
        return;
    }
    for (int x = 0; x < w; ++x, in += 4) {
        const quint32 p = qFromLittleEndian<quint32>(in);
        out[x] = (p & 0xffffff) | quint32(m_alpha.Of(p)) << 24;
    }
}

// A depth known when compiled keeps its choice out of the loop.
template <int Bytes> void BitmapDecoder::FieldsRow(const uchar *in, QRgb *out) const
{
    const int w = m_width;
    const bool alpha = m_alphaUsed;
    for (int x = 0; x < w; ++x, in += Bytes) {
        const quint32 p = FieldPixel(in, Bytes * 8);
        out[x] = qRgba(m_red.Of(p), m_green.Of(p), m_blue.Of(p), alpha ? m_alpha.Of(p) : 255);
    }
}

bool BitmapDecoder::AnyAlpha(FileWindow &data) const
{
    const int pixelBytes = m_bits / 8;
    for (int r = 0; r < m_rows; ++r) {
        const uchar *in = data.At(m_pixelsAt + r * m_stride, m_stride);
        if (!in)
            return false;
        for (int x = 0; x < m_width; ++x, in += pixelBytes) {
            const bool some = m_bits == 64 ? qFromLittleEndian<qint16>(in + 6) > 0
                                           : (FieldPixel(in, m_bits) & m_alpha.mask) != 0;
            if (some)
                return true;
        }
    }
    return false;
}

// Run-length data, written by pixel: Begin(row) and End(row) for every stored row in order,
// Put(x, value) for every pixel the data writes within the row.
template <typename Out> void BitmapDecoder::Runs(FileWindow &data, Out &out) const
{
    if (m_coding == Coding::Rle4)
        RunsOf<4>(data, out);
    else if (m_coding == Coding::Rle8)
        RunsOf<8>(data, out);
    else
        RunsOf<24>(data, out);
}

template <int Bits, typename Out> void BitmapDecoder::RunsOf(FileWindow &data, Out &out) const
{
    ByteReader in(data, m_pixelsAt);
    RunPixels<Bits> pixels(in);
    RunPlace<Out> place(out, m_width, m_rows);
    for (;;) {
        const int count = in.Next();
        if (count > 0) {
            // A run of one pixel, or for 4 bits of a byte's two in turn.
            const qint64 first = pixels.Next(), second = Bits == 4 ? pixels.Next() : first;
            pixels.EndRun();
            if (second < 0)
                break;
            place.Run(count, first, second);
            continue;
        }
        const int escape = in.Next();
        if (escape < 0 || escape == 1) // the data's end, or the picture's
            break;
        if (escape == 0) { // the row's end
            if (!place.Move(0, 1))
                break;
            place.ToRowStart();
        } else if (escape == 2) { // a move right and down
            const int dx = in.Next(), dy = in.Next();
            if (dy < 0 || !place.Move(dx, dy))
                break;
        } else { // a stretch of single pixels, padded to a 16-bit boundary
            qint64 pixel = 0;
            for (int i = 0; i < escape && (pixel = pixels.Next()) >= 0; ++i)
                place.Put(pixel);
            pixels.EndRun();
            if (pixel < 0)
                break;
            if (RunPixels<Bits>::Bytes(escape) % 2)
                in.Next();
        }
    }
    place.Finish();
}

// 1-D Huffman data: rows of alternating runs of white (index 0) and black (index 1), each
// row beginning with white and perhaps with an end-of-line code. False on a code that is not
// one.
template <typename Out> bool BitmapDecoder::Huffman(FileWindow &data, Out &out) const
{
    // Built once and shared by later decodes; they are only read afterwards.
    static const CodeTable white = MakeCodeTable(WhiteCodes), black = MakeCodeTable(BlackCodes);
    ByteReader bytes(data, m_pixelsAt);
    BitReader bits(bytes);
    // A run length; -2 for an end-of-line code, -1 for an error or the data's end.
    const auto code = [&](const CodeTable &table) {
        int value = 0;
        for (int length = 1; length <= LongestCode; ++length) {
            const int bit = bits.Next();
            if (bit < 0)
                return -1;
            value = value << 1 | bit;
            // No code is the beginning of another of its colour, so the first match, taken bit by
            // bit, is the right one.
            if (const int run = table[size_t(length)][size_t(value)]; run >= 0)
                return run;
            // The codes in the tables begin with at most seven zeros. The remaining zeros are
            // skipped up to the 1 that closes the end-of-line code.
            if (length == 8 && value == 0) {
                // Only an end-of-line code, with fill bits before it, has eight zeros.
                int next;
                while ((next = bits.Next()) == 0) {
                }
                return next < 0 ? -1 : -2;
            }
        }
        return -1;
    };
    // What the data does not reach stays white.
    bool ended = false;
    for (int row = 0; row < m_rows; ++row) {
        out.Begin(row);
        qint64 x = 0;
        // The colour changes after each run, even one of length 0; a row that starts with black
        // therefore has a white run of 0 first.
        for (bool isWhite = true; !ended && x < m_width; isWhite = !isWhite) {
            qint64 run = 0;
            int part;
            // Make-up codes add up until a terminating code below 64 comes: 200 white pixels are
            // 192 and then 8. End-of-line codes before the first run are skipped here, or they
            // would end the row while it is still empty.
            do {
                part = code(isWhite ? white : black);
                run += std::max(part, 0);
            } while (part >= 64 || (part == -2 && x == 0 && run == 0 && isWhite));
            // No place to resume is looked for after a bad code or the data's end: the rows that
            // follow are still begun and ended, but get no pixels.
            if (part == -1)
                ended = true;
            if (part < 0)
                break; // an end-of-line code within the row ends it
            // A run longer than the row is cut at the right edge and not carried into the next
            // one.
            const qint64 end = std::min<qint64>(m_width, x + run);
            for (; x < end; ++x)
                out.Put(int(x), isWhite ? 0 : 1);
        }
        out.End(row);
    }
    return !data.Failed();
}

// Counts what run-length or Huffman data writes, without keeping it.
struct BitmapDecoder::ScanOut {
    qint64 written = 0;
    // The indices that occur in the data, from which Prepare finds one that is free. 24-bit runs
    // carry colours and are not noted.
    std::array<bool, 256> used{};
    bool indexed = true;
    void Begin(int) {}
    void End(int) {}
    void Put(int, quint32 value)
    {
        ++written;
        if (indexed)
            used[value & 0xff] = true;
    }
};

// Writes what run-length or Huffman data writes into rows that begin transparent.
struct BitmapDecoder::WriteOut {
    Rows &rows;
    // What Begin fills a row with: an index when the rows hold indices, else a colour, where 0 is
    // fully transparent.
    quint32 clear;
    const QList<QRgb> &colours; // when the rows take colours and the data indices
    // Set when the data has indices but no index was left for transparency, or the rows take
    // colours for another reason.
    bool lookUp;
    uchar *row = nullptr;
    void Begin(int r)
    {
        row = rows.Row(r);
        if (rows.Indexed())
            std::memset(row, int(clear), size_t(rows.Width()));
        else
            std::fill_n(reinterpret_cast<QRgb *>(row), rows.Width(), clear);
    }
    void End(int r) { rows.Done(r); }
    void Put(int x, quint32 value)
    {
        if (rows.Indexed())
            row[x] = uchar(value);
        else
            reinterpret_cast<QRgb *>(row)[x] = lookUp ? colours[int(value)] : value;
    }
};

bool BitmapDecoder::Prepare(FileWindow &data)
{
    switch (m_coding) {
    case Coding::Rle4:
    case Coding::Rle8:
    case Coding::Rle24:
        if (!ScanRuns(data))
            return false;
        break;
    case Coding::Huffman: {
        ScanOut scan;
        if (!Huffman(data, scan))
            return false;
        break;
    }
    default:
        if (m_alphaGiven) {
            m_alphaUsed = AnyAlpha(data);
            if (data.Failed())
                return false;
        }
    }
    return MayAllocatePicture(Size(), Format());
}

// Which pixels run-length data leaves unwritten: they are transparent, through an index that
// the data never writes where one is left.
bool BitmapDecoder::ScanRuns(FileWindow &data)
{
    ScanOut scan;
    scan.indexed = m_coding != Coding::Rle24;
    Runs(data, scan);
    if (data.Failed())
        return false;
    m_complete = scan.written == qint64(m_width) * m_rows;
    if (m_complete || !scan.indexed)
        return true;
    for (int i = 255; i >= 0 && m_spare < 0; --i)
        if (!scan.used[size_t(i)])
            m_spare = i;
    if (m_spare >= 0)
        m_colours[m_spare] = qRgba(0, 0, 0, 0);
    return true;
}

bool BitmapDecoder::Uncompressed(FileWindow &data, Rows &rows, ReadMemory &memory) const
{
    auto *indices = Indexed() && !rows.Indexed()
                        ? reinterpret_cast<uchar *>(memory.NewBytes(m_width))
                        : nullptr;
    // The icon's mask, read in pieces of its own.
    std::vector<char> maskBuffer(m_masked && !m_alphaUsed ? 16 * 1024 : 0);
    FileWindow masks = data.Alongside(maskBuffer.data(), qint64(maskBuffer.size()));
    for (int r = 0; r < m_rows; ++r) {
        const uchar *in = data.At(m_pixelsAt + r * m_stride, m_stride);
        if (!in)
            return false;
        if (rows.Stored()) {
            rows.DoneStored(r, in);
            continue;
        }
        uchar *out = rows.Row(r);
        if (rows.Indexed()) {
            IndexRow(in, out);
        } else if (Indexed()) {
            IndexRow(in, indices);
            auto *colours = reinterpret_cast<QRgb *>(out);
            for (int x = 0; x < m_width; ++x)
                colours[x] = m_colours[indices[x]];
        } else {
            ColourRow(in, reinterpret_cast<QRgb *>(out));
        }
        if (!maskBuffer.empty()) {
            const uchar *mask = masks.At(m_maskAt + r * m_maskStride, m_maskStride);
            if (!mask)
                return false;
            auto *colours = reinterpret_cast<QRgb *>(out);
            for (int x = 0; x < m_width; ++x)
                if ((mask[x / 8] >> (7 - x % 8)) & 1)
                    colours[x] = 0;
        }
        rows.Done(r);
    }
    return true;
}

bool BitmapDecoder::Decode(FileWindow &data, QImage &target, ReadMemory &memory) const
{
    Rows rows(target, *this, memory);
    if (!Compressed())
        return Uncompressed(data, rows, memory);
    const quint32 clear = rows.Indexed() ? quint32(std::max(m_spare, 0)) : 0;
    WriteOut out{rows, clear, m_colours, Indexed() && !rows.Indexed()};
    if (m_coding == Coding::Huffman)
        return Huffman(data, out);
    Runs(data, out);
    return !data.Failed();
}
