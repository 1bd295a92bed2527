#include "platform/gallery/TControl.h"

#include "platform/gallery/TScrollBox.h"

TControl::~TControl()
{
    SetParent(nullptr);
}

void TControl::SetParent(TScrollBox *parent)
{
    if (parent == m_parent)
        return;
    if (m_parent)
        m_parent->Remove(this);
    m_parent = parent;
    if (m_parent)
        m_parent->Insert(this);
    ParentChanged();
}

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

void TControl::Invalidate() const
{
    if (m_parent)
        m_parent->ControlsChanged();
}
