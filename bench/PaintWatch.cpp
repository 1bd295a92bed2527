#include "PaintWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPaintEvent>
#include <QTimer>

#include "platform/gallery/TControl.h"
#include "platform/gallery/TScrollBox.h"

PaintWatch::PaintWatch(TScrollBox &gallery) : m_gallery(gallery)
{
    gallery.viewport()->installEventFilter(this);
    connect(&gallery, &TScrollBox::Painted, this, &PaintWatch::Painted);
}

void PaintWatch::ExpectAll()
{
    m_waiting = m_gallery.viewport()->rect();
    m_paints = 0;
}

bool PaintWatch::Settled() const
{
    // What a scroll bar that came or went added to the viewport, or took from it, counts as
    // it is now.
    return m_paints > 0 && (m_waiting & m_gallery.viewport()->rect()).isEmpty();
}

bool PaintWatch::WaitSettled(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the waiting loop now and then, should no event come.
    QTimer tick;
    tick.start(50);
    while (!Settled()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool PaintWatch::eventFilter(QObject *, QEvent *event)
{
    // Seen before the gallery paints: its Painted signal speaks of this area.
    if (event->type() == QEvent::Paint)
        m_exposed = static_cast<QPaintEvent *>(event)->region();
    return false;
}

void PaintWatch::Painted(bool complete)
{
    const bool before = Settled();
    ++m_paints;
    m_waiting -= m_exposed;
    if (!complete) {
        ++m_incomplete;
        // Only the pictures left for later wait: each is repainted alone when it arrives, and
        // the rest of the area was painted as it is.
        const QPoint origin = m_gallery.ToContent({0, 0});
        for (const TControl *control : m_gallery.Controls()) {
            if (control->Pending())
                m_waiting += m_exposed & control->BoundsRect().translated(-origin);
        }
    }
    if (!before && Settled())
        m_settledAt = std::chrono::steady_clock::now();
}
