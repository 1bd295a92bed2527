#include "platform/pictures/TaskGroup.h"

#include <QThreadPool>

void TaskGroup::Start(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_running;
    }
    QThreadPool::globalInstance()->start([this, task = std::move(task)] {
        task();
        std::lock_guard lock(m_mutex);
        if (--m_running == 0)
            m_done.notify_all();
    });
}

void TaskGroup::Wait()
{
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_running == 0; });
}

int TaskGroup::Threads()
{
    return QThreadPool::globalInstance()->maxThreadCount();
}
