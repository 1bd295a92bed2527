#pragma once

#include <QElapsedTimer>

// Tells whether a screen frame has passed since the last time it said yes: a text repainted
// more often than the screen refreshes cannot be seen, and each repaint costs.
class FrameThrottle
{
public:
    bool Due();
    // The next frame counts from now, as if it had just said yes.
    void Restart() { m_clock.start(); }

private:
    QElapsedTimer m_clock;
};
