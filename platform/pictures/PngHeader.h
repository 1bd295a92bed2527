#pragma once

#include <optional>

#include <QByteArrayView>

// What a PNG's header says of its pixels.
struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0; // bits a channel (or a palette's index)
    int channels = 0;
};

// Whether data begins with a PNG's signature.
bool IsPng(QByteArrayView data);

// The header of PNG data, or nothing when data does not begin with a PNG's signature and
// header.
std::optional<PngHeader> ReadPngHeader(QByteArrayView data);
