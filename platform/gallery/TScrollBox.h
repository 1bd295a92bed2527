#pragma once

#include <unordered_map>
#include <vector>

#include <QAbstractScrollArea>
#include <QAccessible>

class TControl;

// What Qt asks for the gallery's interface for screen readers (GalleryAccessible.cpp).
QAccessibleInterface *GalleryAccessibleFactory(const QString &className, QObject *object);

// The gallery: shows the light controls put on it, in the order they came (later ones in
// front), and routes the mouse to the topmost control that catches it. It owns
// none of them. Its vertical range follows the lowest control; it never scrolls sideways.
// With the focus, a frame marks one picture (a control with a click handler): the arrow keys,
// Home, End, Page Up and Page Down move it, Space and Ctrl+C click the picture and Enter clicks
// and double-clicks it, as a double click does; a press of the mouse on a picture puts the frame
// there. A picture pressed and moved past the platform's drag distance is dragged, not clicked.
class TScrollBox : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TScrollBox(QWidget *parent = nullptr);
    ~TScrollBox() override;

    const std::vector<TControl *> &Controls() const { return m_controls; }
    // The control that a click at pos (viewport coordinates) reaches, or nullptr.
    TControl *ControlAt(QPoint pos) const;
    // The content's coordinates of a viewport position.
    QPoint ToContent(QPoint viewportPos) const;

    // Called by the controls: something moved, was resized or needs repainting. Coalesced
    // into one repaint and one range update when control returns to the event loop.
    void ControlsChanged();

    // The picture the focus frame is on, or nullptr; it shows while the gallery has the focus.
    TControl *Current() const { return m_current; }
    void SetCurrent(TControl *picture);
    // Scrolls the least that brings a picture and its caption into view.
    void ScrollToShow(const TControl *picture);
    // Scrolls to a position of the content, as far as the controls reach now.
    void ScrollTo(int top);
    // Paints the viewport at once, its scroll range caught up with the controls: a busy
    // handler's way to show what it has made so far.
    void PaintNow();

    // The pictures, in gallery order, as a screen reader sees them, and the interface that
    // stands for one of them there (GalleryAccessible.cpp); the gallery deletes it when the
    // picture leaves.
    std::vector<TControl *> Pictures() const;
    QAccessibleInterface *AccessibleItem(TControl *picture);

signals:
    // A picture was pressed and moved far enough to be dragged: its release is no click.
    void DragStarted(TControl *picture);
    // After each paint: complete when every control in the exposed area was drawn with its
    // real pixels, none left for later.
    void Painted(bool complete);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class TControl;
    void Insert(TControl *control);
    void Remove(TControl *control);
    void UpdateRange();
    void UpdateCursor(QPoint pos);
    // The viewport's rectangle of the focus frame around picture.
    QRect FrameRect(const TControl *picture) const;
    // The first picture that shows in the viewport, or nullptr.
    TControl *FirstInView() const;
    void TellFocus();

    std::vector<TControl *> m_controls;
    std::vector<const TControl *> m_shown; // kept from one paint to the next: no allocation
    TControl *m_pressed = nullptr;
    QPoint m_pressedAt;
    TControl *m_current = nullptr;
    std::unordered_map<const TControl *, QAccessible::Id> m_accessibleItems;
    bool m_changePending = false;
};
