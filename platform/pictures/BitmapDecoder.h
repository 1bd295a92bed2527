#pragma once

#include <optional>
#include <vector>

#include <QByteArrayView>
#include <QImage>
#include <QList>

class FileWindow;
class ReadMemory;

// One bitmap, a .bmp file's or an icon's image, every variant of the format: the OS/2 1.x
// header of 12 bytes, OS/2 2.x headers of 16 to 64, the Windows ones of 40, 52, 56, 108 and
// 124; 1, 2, 4, 8, 16, 24, 32 and 64 bits a pixel; uncompressed, bit fields of any width,
// alpha bit fields, RLE4, RLE8, RLE24 and 1-D Huffman. Each channel is scaled to 8 bits as
// round(v * 255 / max); alpha is kept only where the file gives it and not all zero. Pixels
// that run-length data never writes are transparent. An icon's image takes its transparency
// from its AND mask, unless it has alpha of its own. Reads its pixel data in pieces, in file
// order, and holds at most a row of its own.
class BitmapDecoder
{
public:
    enum class Source { File, IconImage };
    enum class Embedded { None, Png, Jpeg };
    class Result;

    // The bitmap whose first bytes are head, which lie at begin in a region of the file that
    // ends at end (the file's end, or the icon image's); or, when its headers are not sound,
    // why.
    static Result Read(QByteArrayView head, qint64 begin, qint64 end, Source source);

    QSize Size() const { return {m_width, m_rows}; }
    // A PNG or JPEG that the bitmap holds from DataAt() to the region's end.
    Embedded Holds() const { return m_embedded; }
    qint64 DataAt() const { return m_pixelsAt; }
    // Uncompressed, with no alpha to look for: its pixels can be read at any time, and
    // cannot fail, as its file holds every row.
    bool Plain() const;
    // Reads through the pixel data for what the header cannot tell (whether alpha is used,
    // which pixels run-length data leaves unwritten) and for errors. False when the data
    // cannot be decoded.
    bool Prepare(FileWindow &data);
    // Known after Prepare: Indexed8 (with a colour table of 256 entries), RGB32 or ARGB32.
    QImage::Format Format() const;
    // Decodes into target, of Size() and Format(), or smaller and ARGB32_Premultiplied, into
    // which it is scaled (see PictureScaler). The rows it needs of its own when it scales are
    // made in memory. False when the file ends early, a read fails or reading was stopped.
    bool Decode(FileWindow &data, QImage &target, ReadMemory &memory) const;

private:
    enum class Coding { Indexed, Rgb24, Fields, Rgb64, Rle4, Rle8, Rle24, Huffman };
    struct Headers;
    struct Channel {
        quint32 mask = 0;
        int shift = 0;
        quint32 max = 0;
        std::vector<uchar> scaled; // by value, for channels of up to 16 bits
        void Set(quint32 mask);
        int Of(quint32 pixel) const;
    };
    class Rows;
    struct ScanOut;
    struct WriteOut;

    BitmapDecoder() = default;
    // The steps of Read, each false when the bitmap cannot be read as its headers say.
    std::optional<Headers> ReadShape(QByteArrayView head, qint64 begin);
    bool ReadCoding(const Headers &h);
    bool ReadUncompressedCoding();
    bool ReadMasks(Headers &h);
    bool ReadColourTable(const Headers &h);
    bool PlaceRows();

    bool Indexed() const;
    bool Compressed() const;
    bool AnyAlpha(FileWindow &data) const;
    void IndexRow(const uchar *in, uchar *out) const;
    void ColourRow(const uchar *in, QRgb *out) const;
    void Bgra32Row(const uchar *in, QRgb *out) const;
    template <int Bytes> void FieldsRow(const uchar *in, QRgb *out) const;
    bool Uncompressed(FileWindow &data, Rows &rows, ReadMemory &memory) const;
    template <typename Out> void Runs(FileWindow &data, Out &out) const;
    template <int Bits, typename Out> void RunsOf(FileWindow &data, Out &out) const;
    template <typename Out> bool Huffman(FileWindow &data, Out &out) const;
    bool ScanRuns(FileWindow &data);

    int m_width = 0, m_rows = 0;
    bool m_topDown = false;
    int m_bits = 0;
    Coding m_coding = Coding::Indexed;
    Embedded m_embedded = Embedded::None;
    Channel m_red, m_green, m_blue, m_alpha;
    bool m_alphaGiven = false; // the file has an alpha mask
    bool m_alphaUsed = false;  // and some pixel is not all transparent
    QList<QRgb> m_colours;     // 256 for indexed codings
    qint64 m_pixelsAt = 0, m_end = 0, m_stride = 0;
    bool m_icon = false;
    qint64 m_maskAt = 0, m_maskStride = 0;
    bool m_masked = false;  // an icon image whose file holds its mask
    bool m_complete = true; // run-length data writes every pixel
    int m_spare = -1;       // an index that run-length data never writes
};

// A bitmap's decoder, or why its headers were refused.
class BitmapDecoder::Result
{
public:
    Result(BitmapDecoder decoder) : m_decoder(std::move(decoder)) {}
    Result(const char *why) : m_why(why) {}

    explicit operator bool() const { return m_decoder.has_value(); }
    BitmapDecoder &operator*() { return *m_decoder; }
    BitmapDecoder *operator->() { return &*m_decoder; }
    const char *Why() const { return m_why; }

private:
    std::optional<BitmapDecoder> m_decoder;
    const char *m_why = nullptr;
};
