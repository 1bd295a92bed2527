#include "platform/pictures/PictureDecoder.h"

#include <algorithm>

#include "platform/pictures/PictureFile.h"

PictureDecoder::PictureDecoder(std::vector<QString> paths, int threads, PictureTarget target)
    : m_paths(std::move(paths)), m_target(std::move(target)),
      m_slots(threads > 1 ? std::make_unique<Slot[]>(m_paths.size()) : nullptr)
{
    if (!m_slots)
        return;
    const int workers = std::min<int>(threads, int(m_paths.size()));
    m_pool.setMaxThreadCount(std::max(1, workers));
    for (int i = 0; i < workers; ++i)
        m_pool.start([this] { Work(); });
}

PictureDecoder::~PictureDecoder()
{
    m_stop = true;
    m_pool.waitForDone();
}

PictureRead PictureDecoder::Read(int index, ReadBuffer &buffer) const
{
    return m_paths[index].isEmpty() ? PictureRead() : ReadPicture(m_paths[index], buffer, m_target);
}

void PictureDecoder::Work()
{
    ReadBuffer buffer;
    const int count = int(m_paths.size());
    while (!m_stop) {
        const int index = m_next++;
        if (index >= count)
            return;
        Slot &slot = m_slots[index];
        slot.picture = Read(index, buffer);
        slot.done = true;
        // Either the consumer sees done, or this sees it waiting: no wake-up is lost.
        if (m_waitingFor == index) {
            std::lock_guard lock(m_mutex);
            m_ready.notify_one();
        }
    }
}

bool PictureDecoder::Ready(int index) const
{
    if (index < 0 || index >= int(m_paths.size()))
        return true;
    return m_slots && m_slots[index].done;
}

PictureRead PictureDecoder::Take(int index)
{
    if (index < 0 || index >= int(m_paths.size()))
        return {};
    if (!m_slots)
        return Read(index, m_buffer);

    // Entries skipped over are not wanted any more.
    for (int i = m_taken; i < index; ++i) {
        if (m_slots[i].done)
            m_slots[i].picture = PictureRead();
    }
    m_taken = index;
    Slot &slot = m_slots[index];
    // When the workers are behind, this thread reads the picture itself rather than wait.
    if (int unclaimed = index; !slot.done && m_next.compare_exchange_strong(unclaimed, index + 1))
        return Read(index, m_buffer);
    if (!slot.done) {
        std::unique_lock lock(m_mutex);
        m_waitingFor = index;
        m_ready.wait(lock, [&] { return slot.done.load(); });
        m_waitingFor = -1;
    }
    return std::exchange(slot.picture, PictureRead());
}
