/*
 * Restarts its clock only on a yes, so refused calls never postpone the next one.
 */
#include "platform/gallery/FrameThrottle.h"

namespace {
constexpr qint64 FrameNs = 16'666'667;
}

bool FrameThrottle::Due()
{
    if (m_clock.isValid() && m_clock.nsecsElapsed() < FrameNs)
        return false;
    m_clock.start();
    return true;
}
