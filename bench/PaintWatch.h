#pragma once

#include <chrono>

#include <QObject>
#include <QRegion>

class TScrollBox;

// Follows the gallery's paints: which part of its viewport still waits for a complete paint,
// and how many paints left a control in view not yet drawn.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(TScrollBox &gallery);

    // From now on the whole viewport is to be painted complete, and at least once.
    void ExpectAll();
    // At least one paint is to come, and whatever is left waiting must be painted complete.
    void ExpectPaint() { m_paints = 0; }
    bool Settled() const;
    // The end of the paint that settled it last: a paint during a load settles it before the
    // load returns.
    std::chrono::steady_clock::time_point SettledAt() const { return m_settledAt; }
    int Incomplete() const { return m_incomplete; }

    // Runs the event loop until Settled(), or for at most timeoutMs; false on the timeout.
    bool WaitSettled(int timeoutMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Painted(bool complete);

    TScrollBox &m_gallery;
    QRegion m_exposed; // of the paint under way
    QRegion m_waiting;
    int m_paints = 0;
    int m_incomplete = 0;
    std::chrono::steady_clock::time_point m_settledAt;
};
