#include "platform/pictures/PngHeader.h"

#include <iterator>

#include <QtEndian>

bool IsPng(QByteArrayView data)
{
    return data.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

std::optional<PngHeader> ReadPngHeader(QByteArrayView data)
{
    // The signature, then the header chunk's length and type, then its fields.
    constexpr int FieldsAt = 16;
    if (!IsPng(data) || data.size() < FieldsAt + 10 || data.sliced(12, 4) != "IHDR")
        return std::nullopt;
    const auto *fields = reinterpret_cast<const uchar *>(data.data()) + FieldsAt;
    // By colour type: grey, none, red green blue, palette, grey and alpha, none, red green
    // blue and alpha.
    constexpr int Channels[] = {1, 0, 3, 1, 2, 0, 4};
    const int channels = size_t(fields[9]) < std::size(Channels) ? Channels[fields[9]] : 0;
    if (channels == 0)
        return std::nullopt;
    return PngHeader{qFromBigEndian<quint32>(fields), qFromBigEndian<quint32>(fields + 4),
                     fields[8], channels};
}
