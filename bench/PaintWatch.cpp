#include "PaintWatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPaintEvent>
#include <QTimer>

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
    ++m_paints;
    if (complete) {
        m_waiting -= m_exposed;
    } else {
        m_waiting += m_exposed;
        ++m_incomplete;
    }
}
