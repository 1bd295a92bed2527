#pragma once

#include <QElapsedTimer>

// Tells whether a screen frame has passed since the last time it said yes: a text repainted
// more often than the screen refreshes cannot be seen, and each repaint costs.
class FrameThrottle
{
public:
    bool Due();

private:
    QElapsedTimer m_clock;
};
