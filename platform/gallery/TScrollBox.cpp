#include "platform/gallery/TScrollBox.h"

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include "platform/gallery/FocusFrame.h"
#include "platform/gallery/PictureSteps.h"
#include "platform/gallery/TControl.h"

namespace {

// The focus frame's distance from its picture.
constexpr int FrameMargin = 2;

} // namespace

TScrollBox::TScrollBox(QWidget *parent) : QAbstractScrollArea(parent)
{
    static const bool accessible = (QAccessible::installFactory(GalleryAccessibleFactory), true);
    Q_UNUSED(accessible);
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

void TControl::InvalidateRect() const
{
    if (m_parent)
        m_parent->viewport()->update(m_bounds.translated(-m_parent->ToContent({0, 0})));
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
    if (m_current == control)
        m_current = nullptr;
    if (const auto item = m_accessibleItems.find(control); item != m_accessibleItems.end()) {
        QAccessible::deleteAccessibleInterface(item->second);
        m_accessibleItems.erase(item);
    }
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
        // A gallery refilled while it has the focus frames a picture again.
        if (hasFocus() && !m_current)
            SetCurrent(FirstInView());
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
        // A blank cell's picture lets the click through to the picture beneath it.
        if ((*it)->CatchesMouse() && (*it)->BoundsRect().contains(p))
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
    m_shown.clear();
    for (const TControl *control : m_controls) {
        if (control->BoundsRect().intersects(exposed))
            m_shown.push_back(control);
    }
    // Pictures that are not in memory are then read together, on all cores.
    for (const TControl *control : m_shown)
        control->Prepare();
    bool complete = true;
    for (const TControl *control : m_shown) {
        control->Paint(painter);
        complete = complete && !control->Pending();
    }
    if (hasFocus() && m_current) {
        painter.resetTransform();
        DrawFocusFrame(painter, FrameRect(m_current), palette().color(QPalette::Highlight),
                       viewport()->palette().color(viewport()->backgroundRole()));
    }
    emit Painted(complete);
    // The screens a user goes to next, above and below.
    const QRect view(0, offset, viewport()->width(), viewport()->height());
    const QRect near = view.adjusted(0, -view.height(), 0, view.height());
    for (const TControl *control : m_controls) {
        if (control->BoundsRect().intersects(near) && !control->BoundsRect().intersects(view))
            control->ReadAhead();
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
    if (event->button() != Qt::LeftButton)
        return;
    TControl *at = ControlAt(event->position().toPoint());
    m_pressed = at && at->OnClick ? at : nullptr;
    m_pressedAt = event->position().toPoint();
    // No scrolling here: the release must land on the picture pressed.
    if (m_pressed)
        SetCurrent(m_pressed);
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
    const QPoint pos = event->position().toPoint();
    if (m_pressed && (event->buttons() & Qt::LeftButton)
        && (pos - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
        emit DragStarted(std::exchange(m_pressed, nullptr));
        return;
    }
    UpdateCursor(pos);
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

std::vector<TControl *> TScrollBox::Pictures() const
{
    std::vector<TControl *> pictures;
    std::copy_if(m_controls.begin(), m_controls.end(), std::back_inserter(pictures), IsPicture);
    return pictures;
}

QRect TScrollBox::FrameRect(const TControl *picture) const
{
    return picture->BoundsRect()
        .adjusted(-FrameMargin, -FrameMargin, FrameMargin, FrameMargin)
        .translated(-ToContent({0, 0}));
}

void TScrollBox::SetCurrent(TControl *picture)
{
    if (picture == m_current)
        return;
    if (m_current)
        viewport()->update(FrameRect(m_current));
    m_current = picture;
    if (m_current)
        viewport()->update(FrameRect(m_current));
    TellFocus();
}

void TScrollBox::ScrollToShow(const TControl *picture)
{
    QRect shown = picture->BoundsRect();
    if (picture->Label)
        shown |= picture->Label->BoundsRect();
    shown.adjust(0, -FrameMargin, 0, FrameMargin);
    // The range may not have caught up with a re-layout yet.
    UpdateRange();
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    if (shown.top() < bar->value())
        bar->setValue(shown.top());
    else if (shown.bottom() >= bar->value() + height)
        bar->setValue(std::min(shown.top(), shown.bottom() + 1 - height));
}

void TScrollBox::ScrollTo(int top)
{
    // The range may not have caught up with a load yet.
    UpdateRange();
    verticalScrollBar()->setValue(top);
}

void TScrollBox::PaintNow()
{
    // With the scroll bar it will have, so that the screen painted is the one that stays.
    UpdateRange();
    viewport()->repaint();
}

void TScrollBox::TellFocus()
{
    if (!QAccessible::isActive() || !hasFocus() || !m_current)
        return;
    const std::vector<TControl *> pictures = Pictures();
    const auto at = std::find(pictures.begin(), pictures.end(), m_current);
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(int(at - pictures.begin()));
    QAccessible::updateAccessibility(&event);
}

void TScrollBox::keyPressEvent(QKeyEvent *event)
{
    PictureStep step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = PictureStep::Previous;
        break;
    case Qt::Key_Right:
        step = PictureStep::Next;
        break;
    case Qt::Key_Up:
        step = PictureStep::Up;
        break;
    case Qt::Key_Down:
        step = PictureStep::Down;
        break;
    case Qt::Key_PageUp:
        step = PictureStep::PageUp;
        break;
    case Qt::Key_PageDown:
        step = PictureStep::PageDown;
        break;
    case Qt::Key_Home:
        step = PictureStep::First;
        break;
    case Qt::Key_End:
        step = PictureStep::Last;
        break;
    case Qt::Key_C:
        // Ctrl+C copies, as a click does; the letter alone does nothing.
        if (event->modifiers() != Qt::ControlModifier) {
            QAbstractScrollArea::keyPressEvent(event);
            return;
        }
        [[fallthrough]];
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Holding the key down must not start the editor again and again.
        if (!m_current || event->isAutoRepeat())
            return;
        // Enter does what a double click does: the click comes first.
        TControl *picture = m_current;
        picture->OnClick(picture);
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && picture->OnDblClick)
            picture->OnDblClick(picture);
        return;
    }
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    TControl *to = StepFrom(m_controls, m_current, step, viewport()->height());
    if (!to) {
        // Nothing to frame: the keys scroll, as in any scrolled area.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    SetCurrent(to);
    ScrollToShow(to);
    // Home shows the very top, above the first caption too.
    if (step == PictureStep::First)
        verticalScrollBar()->setValue(0);
    // Styles draw focus frames once the keyboard moves the focus.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    viewport()->update(FrameRect(to));
}

TControl *TScrollBox::FirstInView() const
{
    const QRect view(ToContent({0, 0}), viewport()->size());
    const auto first = std::find_if(m_controls.begin(), m_controls.end(), [&view](TControl *c) {
        return IsPicture(c) && c->BoundsRect().intersects(view);
    });
    return first == m_controls.end() ? nullptr : *first;
}

void TScrollBox::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The frame starts where the eye is: on the first picture in view, unless it is there.
    const QRect view(ToContent({0, 0}), viewport()->size());
    if (!m_current || !m_current->BoundsRect().intersects(view)) {
        if (TControl *first = FirstInView())
            m_current = first;
    }
    if (m_current)
        viewport()->update(FrameRect(m_current));
    // Qt tells a screen reader of the gallery's own focus once this returns; the framed
    // picture's must come after it, or the reader hears the list and no picture.
    QMetaObject::invokeMethod(this, &TScrollBox::TellFocus, Qt::QueuedConnection);
}

void TScrollBox::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    if (m_current)
        viewport()->update(FrameRect(m_current));
}
