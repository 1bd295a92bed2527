#pragma once

#include <vector>

class TControl;

// Where the keyboard's focus frame goes next. The pictures are the controls that have a click
// handler, in gallery order (the order they were put on it); a caption or a blank cell has
// none and is never stepped on.
enum class PictureStep { Previous, Next, Up, Down, PageUp, PageDown, First, Last };

bool IsPicture(const TControl *control);

// The picture that step leads to from the picture from, or from itself where there is none
// further. Up and Down go to the row above or below (the pictures of a row share their top
// edge) and to its picture nearest from's left edge; PageUp and PageDown go as many rows as
// lie within page pixels, one row at least. With no from, every step leads to the first
// picture; with no pictures, to nullptr.
TControl *StepFrom(const std::vector<TControl *> &controls, TControl *from, PictureStep step,
                   int page);
