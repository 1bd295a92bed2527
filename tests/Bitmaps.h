#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

// A picture as a file of the given format would hold it.
inline QByteArray Encoded(const QImage &image, const char *format = "BMP")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        qFatal("cannot encode a picture as %s", format);
    return bytes;
}

// The same bitmap stored from the top down: a negative height and the rows reversed.
inline QByteArray TopDown(QByteArray bmp)
{
    auto *d = reinterpret_cast<uchar *>(bmp.data());
    const qint32 height = qFromLittleEndian<qint32>(d + 22);
    const quint32 at = qFromLittleEndian<quint32>(d + 10);
    const qint64 stride = (bmp.size() - at) / height;
    QByteArray rows;
    for (qint32 r = height - 1; r >= 0; --r)
        rows += bmp.mid(at + r * stride, stride);
    qToLittleEndian<qint32>(-height, d + 22);
    return bmp.left(at) + rows;
}

// A bitmap's headers claiming a size, with a palette for 8 bits or fewer, then dataBytes of
// zeros for its pixels.
inline QByteArray BitmapClaiming(qint32 width, qint32 height, int bits, quint32 compression,
                                 int dataBytes)
{
    const int palette = bits <= 8 ? 4 << bits : 0;
    QByteArray bmp(54 + palette + dataBytes, '\0');
    auto *d = reinterpret_cast<uchar *>(bmp.data());
    d[0] = 'B';
    d[1] = 'M';
    qToLittleEndian<quint32>(bmp.size(), d + 2);
    qToLittleEndian<quint32>(54 + palette, d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(width, d + 18);
    qToLittleEndian<qint32>(height, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(bits, d + 28);
    qToLittleEndian<quint32>(compression, d + 30);
    return bmp;
}
