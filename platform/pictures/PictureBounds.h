#pragma once

#include <QtGlobal>

// The most pixels one picture may have, whatever its format.
inline constexpr qint64 MaxPicturePixels = 64LL * 1024 * 1024;
