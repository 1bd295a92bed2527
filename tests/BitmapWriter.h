#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Writes bitmap and icon files of every variant from known, patterned pixel values (every
// pixel different where the depth allows, every channel a gradient), and computes from the same
// values the pixels each file means: the truth a decoder is judged by, made by no decoder.

enum class BitmapCoding {
    Plain,          // indices, or the depth's default channels
    BitFields,      // channel masks: after a 40-byte header, else in the header
    AlphaBitFields, // red, green, blue and alpha masks after a 40-byte header
    Rle8,
    Rle4,
    Rle24,   // OS/2 2.x headers only
    Huffman, // 1-D (CCITT T.4) rows of 1 bit, white runs index 0; OS/2 2.x headers only
    Png,     // a PNG file as the pixel data
};

struct ChannelMasks {
    quint32 red = 0, green = 0, blue = 0, alpha = 0; // each one run of set bits, or none
};

struct BitmapVariant {
    QSize size;
    int bits = 24;
    int header = 40; // 12 (OS/2 1.x), 16 or 64 (OS/2 2.x), 40, 52, 56, 108 or 124
    BitmapCoding coding = BitmapCoding::Plain;
    ChannelMasks masks = {};
    bool topDown = false;
    int tableEntries = -1;  // colour-table entries stored; -1: as many as the depth can index
    int gap = 0;            // bytes between the colour table (or masks) and the pixels
    bool skips = false;     // run-length: deltas, early ends of line and of the bitmap
    bool zeroAlpha = false; // every alpha value stored is 0
};

struct IconVariant {
    QSize size;
    int bits = 32;          // of the image's bitmap
    bool png = false;       // the image is a PNG file
    bool zeroAlpha = false; // a 32-bit image whose alpha is all 0: the mask says what shows
};

struct Fixture {
    QByteArray file;
    QImage expected; // ARGB32, not premultiplied: what the file means
};

Fixture WriteBitmap(const BitmapVariant &variant);
Fixture WriteIcon(const IconVariant &variant);
