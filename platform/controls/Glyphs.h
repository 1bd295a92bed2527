#pragma once

#include <QCursor>
#include <QIcon>
#include <QString>

// Icons from pixel art, drawn at any size without blurring.

// An icon from a picture.
QIcon PixelArtIcon(const QString &picturePath);

// An icon from a two-image picture: the normal image on the left half, the disabled one on
// the right half.
QIcon TwoImageIcon(const QString &picturePath);

// A mouse pointer from a picture, with its hot spot at the picture's top-left corner.
QCursor PictureCursor(const QString &picturePath);
