#pragma once

#include <QString>

// Deterministic folders of pictures for the benchmark, made once and kept, no two alike.
// Returns the folder, or an empty string on failure.
namespace Fixture {
// count pictures at 4, 8 and 24 bits a pixel, with sides from 16 to 256 pixels.
QString Varied(const QString &root, int count);
// count small pictures (8 to 24 pixels a side) at 4, 8 and 24 bits, for re-layouts and large
// folders.
QString Small(const QString &root, int count);
// count tiny pictures (16 to 48 pixels a side) at 4, 8 and 24 bits: a folder of many cells;
// beyond 20,000 the files are hard links to the first 20,000 in turn.
QString Tiny(const QString &root, int count);
// 1,000 uncompressed 24-bit pictures of 32 to 256 pixels a side.
QString Medium(const QString &root);
// 200 uncompressed 24-bit pictures of 1920 x 1080: a folder of screen-sized pictures.
QString Large(const QString &root);
// 300 icons of 3 to 5 images each, 16 to 256 pixels a side, at 1, 4, 8, 24 and 32 bits and
// as PNG, in turns.
QString Icons(const QString &root);
} // namespace Fixture
