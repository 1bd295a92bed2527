#pragma once

#include <optional>

#include <QByteArrayView>

// The fields of a bitmap's information header that say how its pixels are stored, as stored.
struct BitmapInfo {
    quint32 headerSize = 0;
    qint32 width = 0;
    qint32 height = 0; // negative for rows stored from the top down
    quint16 planes = 0;
    quint16 bits = 0;
    quint32 compression = 0;
    quint32 coloursUsed = 0;

    // In 64 bits, which no field can overflow.
    qint64 Rows() const { return height < 0 ? -qint64(height) : height; }
    qint64 Stride() const { return (qAbs(qint64(width)) * bits + 31) / 32 * 4; }
    // Run-length, Huffman, JPEG or PNG data, whose rows take no fixed number of bytes.
    bool Compressed() const;
    // A header of a size known, of one plane, for a picture that is not empty.
    bool Sound() const;
};

// The information header at the start of info (an icon's image, or a bitmap file from its
// byte 14), or nothing when there are too few bytes for one.
std::optional<BitmapInfo> ReadBitmapInfo(QByteArrayView info);

inline constexpr int BitmapFileHeaderBytes = 14; // before the information header

struct BitmapFileHeader {
    quint32 pixelsAt = 0; // where the pixels begin in the file
    BitmapInfo info;
};

// The headers at the start of a bitmap file, or nothing when it does not begin with them.
std::optional<BitmapFileHeader> ReadBitmapFileHeader(QByteArrayView file);
