#pragma once

#include <optional>

#include <QImage>
#include <QRect>
#include <QSize>

struct xcb_connection_t;

// One area of the X screen, grabbed whenever the X server reports a change in it (the DAMAGE
// extension), through shared memory (MIT-SHM), on a connection of its own. Reports and grabs
// come in the server's order, so a grab shows every change reported before it.
class ScreenWatch
{
public:
    // The times of one grab, in ns of CLOCK_MONOTONIC.
    struct Frame {
        size_t hash = 0;
        qint64 reportedNs = 0; // the first report read of a change it shows
        qint64 grabbedNs = 0;  // its pixels in and hashed
        // How far before reportedNs a change it shows may lie: a report waits unread for at
        // most the previous grab.
        qint64 unreadNs = 0;
    };

    // Connects to $DISPLAY; ends the process when the server lacks either extension.
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    QSize ScreenSize() const;
    // From now on only changes in area (screen coordinates) count; returns its grab.
    Frame Watch(const QRect &area);
    // The next grab after a change in the area, or nothing when none was reported by
    // deadlineNs.
    std::optional<Frame> Next(qint64 deadlineNs);
    // The last grab's pixels.
    QImage Pixels() const;
    // The top-level window of process pid, in screen coordinates, or an empty rectangle.
    QRect WindowOf(qint64 pid) const;

private:
    Frame Grab(qint64 reportedNs);
    // Reads the reports that have arrived; true if one touches the area.
    bool TakeReports();

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    QSize m_screen;
    quint8 m_damageEvent = 0;
    quint32 m_damage = 0;
    quint32 m_segment = 0;
    uchar *m_pixels = nullptr;
    QRect m_area;
    qint64 m_grabDurationNs = 0; // the last grab's
};
