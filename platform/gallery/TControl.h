#pragma once

#include <QCursor>
#include <QRect>
#include <QString>

class QObject;
class QPainter;
class TScrollBox;

// A light control drawn by its parent gallery: no window, no QObject, just a rectangle in the
// gallery's content coordinates (from the top of the scrolled content, in 32 bits). Its owner
// is the window whose handlers it reports to; its parent only shows it.
class TControl
{
public:
    // A plain function: a handler of a cell's picture needs nothing but its sender, and
    // a gallery holds thousands of controls.
    using Handler = void (*)(TControl *sender);

    TControl(const TControl &) = delete;
    TControl &operator=(const TControl &) = delete;
    virtual ~TControl();

    QObject *Owner() const { return m_owner; }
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
    // Repaints the control's own place only, when control returns to the event loop.
    void InvalidateRect() const;

    // Called for every control about to be painted, before any of them is painted.
    virtual void Prepare() const {}
    // Called after a paint for the controls a screen above and below the one painted: what
    // they show may be read while the user looks at this one.
    virtual void ReadAhead() const {}
    virtual void Paint(QPainter &painter) const = 0;
    // Whether the last paint left it for later: what it shows is still on its way.
    virtual bool Pending() const { return false; }
    // The text it shows, as a reader would say it.
    virtual QString Text() const { return {}; }
    // Whether the mouse stops at this control rather than reaching what lies beneath it.
    virtual bool CatchesMouse() const { return bool(OnClick); }

    // Routed to the control by its gallery.
    Handler OnClick = nullptr;
    Handler OnDblClick = nullptr;
    QCursor Cursor;
    // The control that names this one: brought into view with it, and its text is this one's
    // name for a screen reader.
    const TControl *Label = nullptr;

protected:
    TControl(QObject *owner, QRect bounds) : m_owner(owner), m_bounds(bounds) {}
    virtual void ParentChanged() {}

private:
    QObject *const m_owner;
    QRect m_bounds;
    TScrollBox *m_parent = nullptr;
};
