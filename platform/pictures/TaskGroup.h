#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

// Tasks run on Qt's shared thread pool, whose threads outlive them: a load or a paint that
// reads on many threads does not make and join its threads each time. Waiting waits for this
// group's tasks alone, also those the pool has not begun yet. Start and Wait belong to one
// thread.
class TaskGroup
{
public:
    TaskGroup() = default;
    ~TaskGroup() { Wait(); }

    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;

    void Start(std::function<void()> task);
    void Wait();
    // The most tasks that run at once.
    static int Threads();

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_running = 0;
};
