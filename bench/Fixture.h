#pragma once

#include <QString>

// Deterministic folders of BMP pictures for the benchmark, made once and kept: 4, 8 and
// 24 bits per pixel, no two alike. Returns the folder, or an empty string on failure.
namespace Fixture {
// count pictures with sides from 16 to 256 pixels.
QString Varied(const QString &root, int count);
// count small pictures (8 to 24 pixels a side), for re-layouts and large folders.
QString Small(const QString &root, int count);
} // namespace Fixture
