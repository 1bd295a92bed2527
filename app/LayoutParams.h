#pragma once

#include <QtGlobal>

// The gallery's layout parameters, in pixels from the top-left corner of its scrolled content.
// The parameters stay 16-bit, as the viewing dialog stores them; the placement cursor is
// 32-bit so that a folder of thousands of pictures lays out correctly.
extern int XPos;
extern int YPos;
extern qint16 CellX;
extern qint16 CellY;
extern qint16 CellW;
extern qint16 CellH;
extern qint16 ImgX;
extern qint16 ImgY;
extern qint16 ImgW;
extern qint16 ImgH;
extern bool AutoMode;
