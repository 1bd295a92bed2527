#include "platform/gallery/TScrollBox.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "platform/gallery/TControl.h"

TScrollBox::TScrollBox(QWidget *parent) : QAbstractScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(16);
    viewport()->setMouseTracking(true);
}

TScrollBox::~TScrollBox()
{
    // Controls that outlive the gallery must not reach back into it.
    for (TControl *control : std::vector<TControl *>(m_controls))
        control->SetParent(nullptr);
}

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

void TControl::Invalidate() const
{
    if (m_parent)
        m_parent->ControlsChanged();
}

void TScrollBox::Insert(TControl *control)
{
    m_controls.push_back(control);
    ControlsChanged();
}

void TScrollBox::Remove(TControl *control)
{
    // Cells go from the last made to the first, so the search from the back is short.
    const auto it = std::find(m_controls.rbegin(), m_controls.rend(), control);
    if (it == m_controls.rend())
        return;
    m_controls.erase(std::next(it).base());
    if (m_pressed == control)
        m_pressed = nullptr;
    // Emptied, the gallery is at its top at once: a load refills it in the same handler, and
    // its first row must show.
    if (m_controls.empty())
        UpdateRange();
    ControlsChanged();
}

void TScrollBox::ControlsChanged()
{
    if (m_changePending)
        return;
    m_changePending = true;
    QTimer::singleShot(0, this, [this] {
        m_changePending = false;
        UpdateRange();
        viewport()->update();
    });
}

void TScrollBox::UpdateRange()
{
    int bottom = 0;
    for (const TControl *control : m_controls)
        bottom = std::max(bottom, control->Top() + control->Height());
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, bottom - viewport()->height()));
}

QPoint TScrollBox::ToContent(QPoint viewportPos) const
{
    return viewportPos + QPoint(0, verticalScrollBar()->value());
}

TControl *TScrollBox::ControlAt(QPoint pos) const
{
    const QPoint p = ToContent(pos);
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        // A control without a click handler (a caption, a blank cell) lets the click through.
        if ((*it)->OnClick && (*it)->BoundsRect().contains(p))
            return *it;
    }
    return nullptr;
}

void TScrollBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::WindowText));
    const int offset = verticalScrollBar()->value();
    painter.translate(0, -offset);
    const QRect exposed = event->rect().translated(0, offset);
    for (const TControl *control : m_controls) {
        if (control->BoundsRect().intersects(exposed))
            control->Paint(painter);
    }
}

void TScrollBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateRange();
}

void TScrollBox::scrollContentsBy(int, int)
{
    viewport()->update();
}

void TScrollBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = ControlAt(event->position().toPoint());
}

void TScrollBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    TControl *pressed = std::exchange(m_pressed, nullptr);
    if (pressed && ControlAt(event->position().toPoint()) == pressed)
        pressed->OnClick(pressed);
}

void TScrollBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a quick pair is the double click; its release reports no click.
    m_pressed = nullptr;
    if (TControl *control = ControlAt(event->position().toPoint()); control && control->OnDblClick)
        control->OnDblClick(control);
}

void TScrollBox::mouseMoveEvent(QMouseEvent *event)
{
    UpdateCursor(event->position().toPoint());
}

void TScrollBox::leaveEvent(QEvent *)
{
    viewport()->unsetCursor();
}

void TScrollBox::UpdateCursor(QPoint pos)
{
    const TControl *control = ControlAt(pos);
    const QCursor cursor = control ? control->Cursor : QCursor(Qt::ArrowCursor);
    if (viewport()->cursor().shape() != cursor.shape() || cursor.shape() == Qt::BitmapCursor)
        viewport()->setCursor(cursor);
}
