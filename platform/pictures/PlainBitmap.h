#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>

// The commonest bitmaps, decoded here: uncompressed, 4, 8 or 24 bits a pixel, a Windows
// header, and a file that holds every pixel row. Such a bitmap cannot fail to decode, so its
// header alone tells its size and kind. It gives the same image as Qt's reader, without the
// lock that Qt's reader takes for every picture, which keeps small pictures from decoding in
// parallel.
class PlainBitmap
{
public:
    // The bitmap of a file of fileSize bytes whose first headSize bytes are head, if it is
    // plain; head must reach past the colour table, as the whole file or its first 2 KiB do.
    static std::optional<PlainBitmap> Read(const uchar *head, qint64 headSize, qint64 fileSize);

    QSize Size() const { return {m_width, m_rows}; }
    QImage::Format Format() const;
    // Where the pixel rows begin in the file, in the order stored, and the bytes of each.
    qint64 RowsAt() const { return m_rowsAt; }
    qint64 RowBytes() const { return m_rowBytes; }
    int Rows() const { return m_rows; }

    // Gives target, of this bitmap's size and format, the colours found in head.
    void DecodeColours(const uchar *head, QImage &target) const;
    // Decodes count rows, stored one after the other from the row stored at first on.
    void DecodeRows(const uchar *rows, int first, int count, QImage &target) const;

private:
    PlainBitmap() = default;

    int m_width = 0;
    int m_rows = 0;
    bool m_topDown = false;
    int m_bits = 0;
    int m_colours = 0;
    qint64 m_coloursAt = 0;
    qint64 m_rowsAt = 0;
    qint64 m_rowBytes = 0;
};

// Decodes a plain bitmap held whole in memory; anything else gives a null image, and the
// caller falls back to Qt's reader.
QImage DecodePlainBitmap(const QByteArray &file);
