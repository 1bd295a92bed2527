/*
 * Take queues entries up to m_ahead past the one asked for, then sleeps until a worker has filled
 * that entry's slot under m_mutex.
 */
#include "platform/PictureDecoder.h"

#include <algorithm>

#include "platform/PictureFile.h"

PictureDecoder::PictureDecoder(std::vector<QString> paths, int threads)
    : m_paths(std::move(paths)), m_slots(m_paths.size()),
      // A few pictures per worker keeps every worker busy while the consumer places cells.
      m_ahead(threads > 1 ? 4 * threads : 0)
{
    m_pool.setMaxThreadCount(std::max(1, threads));
}

PictureDecoder::~PictureDecoder()
{
    // Pictures not yet started are not wanted any more.
    m_pool.clear();
    // The wait must happen here: m_mutex and m_decoded are declared after m_pool, so they are
    // destroyed before it, while running workers still use them.
    m_pool.waitForDone();
}

void PictureDecoder::Submit(int index)
{
    m_pool.start([this, index] {
        QImage picture = m_paths[index].isEmpty() ? QImage() : ReadPictureFile(m_paths[index]);
        {
            std::lock_guard lock(m_mutex);
            m_slots[index].picture = std::move(picture);
            m_slots[index].done = true;
        }
        m_decoded.notify_all();
    });
}

QImage PictureDecoder::Take(int index)
{
    if (index < 0 || index >= int(m_paths.size()))
        return {};
    if (m_ahead == 0)
        return m_paths[index].isEmpty() ? QImage() : ReadPictureFile(m_paths[index]);

    // Entries jumped over are never decoded. With 4 threads m_ahead is 16: Take(0) submits 0 to
    // 16, and Take(1) adds only 17.
    m_submitted = std::max(m_submitted, index);
    const int end = std::min<int>(int(m_paths.size()), index + 1 + m_ahead);
    for (; m_submitted < end; ++m_submitted)
        Submit(m_submitted);

    std::unique_lock lock(m_mutex);
    m_decoded.wait(lock, [&] { return m_slots[index].done; });
    // Emptying the slot leaves the decoder holding no reference to a picture already taken.
    return std::exchange(m_slots[index].picture, QImage());
}
