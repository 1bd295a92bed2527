#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QRunnable;
class QThreadPool;

// Tasks run on a pool whose threads outlive them: a load or a paint that reads on many threads
// does not make and join its threads each time. The pool is the pictures' own, never Qt's
// global one, which the raster engine waits on while it paints. Waiting waits for this group's
// tasks alone; Cancel first takes back those the pool has not begun. Start, Cancel and Wait
// belong to one thread.
class TaskGroup
{
public:
    explicit TaskGroup(QThreadPool &pool);
    ~TaskGroup();

    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;

    void Start(std::function<void()> task);
    // Takes back the tasks not begun, then waits for the others.
    void Cancel();
    void Wait();

private:
    QThreadPool &m_pool;
    std::vector<std::unique_ptr<QRunnable>> m_tasks;
    std::mutex m_mutex;
    std::condition_variable m_done;
    int m_running = 0;
};
