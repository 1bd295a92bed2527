#pragma once

#include <QRect>

class QPainter;
class TScrollBox;

// A light control drawn by its parent gallery: no window, no QObject, just a rectangle in the
// gallery's content coordinates (from the top of the scrolled content, in 32 bits).
class TControl
{
public:
    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;
    virtual ~TControl();

    TScrollBox *Parent() const { return m_parent; }
    // Puts the control on a gallery (in front of those already there) or takes it off (nullptr).
    void SetParent(TScrollBox *parent);

    int Left() const { return m_bounds.x(); }
    int Top() const { return m_bounds.y(); }
    int Width() const { return m_bounds.width(); }
    int Height() const { return m_bounds.height(); }
    const QRect &BoundsRect() const { return m_bounds; }
    void SetPos(int left, int top);
    void SetSize(int width, int height);

    // Marks the control for repainting; the gallery repaints once, when the handler returns.
    void Invalidate() const;

    virtual void Paint(QPainter &painter) const = 0;

protected:
    explicit TControl(QRect bounds) : m_bounds(bounds) {}
    virtual void ParentChanged() {}

private:
    QRect m_bounds;
    TScrollBox *m_parent = nullptr;
};
