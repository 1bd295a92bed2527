/*
 * Runs functions on a thread pool and counts the unfinished ones in m_running, under m_mutex.
 * Tasks point back to the group, so its destructor waits for the count to reach 0.
 */
#include "platform/pictures/TaskGroup.h"

#include <QRunnable>
#include <QThreadPool>

TaskGroup::TaskGroup(QThreadPool &pool) : m_pool(pool) {}

TaskGroup::~TaskGroup()
{
    Cancel();
}

void TaskGroup::Start(std::function<void()> task)
{
    {
        // Counted before the pool has it, so that Wait cannot see 0 too early.
        std::lock_guard lock(m_mutex);
        ++m_running;
    }
    // Owned here, so that one taken back or run is never touched after it is gone.
    QRunnable *runnable = QRunnable::create([this, task = std::move(task)] {
        task();
        std::lock_guard lock(m_mutex);
        if (--m_running == 0)
            m_done.notify_all();
    });
    runnable->setAutoDelete(false);
    m_tasks.emplace_back(runnable);
    m_pool.start(runnable);
}

void TaskGroup::Cancel()
{
    for (const std::unique_ptr<QRunnable> &task : m_tasks) {
        if (m_pool.tryTake(task.get())) {
            // A task taken back never lowers the count itself.
            std::lock_guard lock(m_mutex);
            --m_running;
        }
    }
    Wait();
}

void TaskGroup::Wait()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_running == 0; });
    lock.unlock();
    m_tasks.clear();
}
