#include "platform/gallery/TControl.h"

// The link to the parent (SetParent, Invalidate and the destructor that ends it) is kept with
// the gallery's list of controls, in TScrollBox.cpp: the two sides change together.

void TControl::SetPos(int left, int top)
{
    if (left == m_bounds.x() && top == m_bounds.y())
        return;
    m_bounds.moveTo(left, top);
    Invalidate();
}

void TControl::SetSize(int width, int height)
{
    if (width == m_bounds.width() && height == m_bounds.height())
        return;
    m_bounds.setSize({width, height});
    Invalidate();
}
