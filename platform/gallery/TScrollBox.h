#pragma once

#include <vector>

#include <QAbstractScrollArea>

class TControl;

// The gallery: shows the light controls put on it, in the order they came (later ones in
// front), and routes the mouse to the topmost control that has a click handler. It owns
// none of them. Its vertical range follows the lowest control; it never scrolls sideways.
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

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    friend class TControl;
    void Insert(TControl *control);
    void Remove(TControl *control);
    void UpdateRange();
    void UpdateCursor(QPoint pos);

    std::vector<TControl *> m_controls;
    TControl *m_pressed = nullptr;
    bool m_changePending = false;
};
