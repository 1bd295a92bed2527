#pragma once

#include <QElapsedTimer>

// The busy pointer over the program's windows while a handler that takes no input (a load, a
// re-layout) runs longer than a fifth of a second. No timer fires while such a handler runs,
// so the handler itself asks from time to time, as it repaints its status.
class BusyPointer
{
public:
    BusyPointer() = default;
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;
    ~BusyPointer();

    // A busy handler begins; one that runs inside another counts from the outer one's start.
    void Start();
    // Shows the pointer once the outermost handler has run for the delay.
    void Check();
    // A busy handler ends; the pointer goes with the outermost.
    void Stop();

private:
    QElapsedTimer m_clock;
    int m_depth = 0;
    bool m_shown = false;
};
