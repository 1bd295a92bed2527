#include "platform/gallery/TScrollBox.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "platform/gallery/TImage.h"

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

TImage *TScrollBox::ImageAt(QPoint pos) const
{
    const QPoint p = ToContent(pos);
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it) {
        auto *image = dynamic_cast<TImage *>(*it);
        // A picture without a click handler (a blank cell) lets the click through.
        if (image && image->OnClick && image->BoundsRect().contains(p))
            return image;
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
        m_pressed = ImageAt(event->position().toPoint());
}

void TScrollBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    TImage *pressed = std::exchange(m_pressed, nullptr);
    if (pressed && ImageAt(event->position().toPoint()) == pressed)
        pressed->OnClick(pressed);
}

void TScrollBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The second press of a quick pair is the double click; its release reports no click.
    m_pressed = nullptr;
    if (TImage *image = ImageAt(event->position().toPoint()); image && image->OnDblClick)
        image->OnDblClick(image);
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
    const TImage *image = ImageAt(pos);
    const QCursor cursor = image ? image->Cursor : QCursor(Qt::ArrowCursor);
    if (viewport()->cursor().shape() != cursor.shape() || cursor.shape() == Qt::BitmapCursor)
        viewport()->setCursor(cursor);
}
