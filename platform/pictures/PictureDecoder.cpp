#include "platform/pictures/PictureDecoder.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/pictures/PictureFile.h"

namespace {

// A header comes within microseconds, sooner than a sleep and a wake-up take: the consumer
// yields this many times before it sleeps.
constexpr int HeaderSpins = 256;
// What a worker sleeps when every header is read and no cell has been made since.
constexpr auto IdleSleep = std::chrono::microseconds(50);

} // namespace

PictureDecoder::PictureDecoder(std::vector<QByteArray> paths, int threads, PictureTarget target,
                               QThreadPool &pool, MemoryAccount *account)
    : m_paths(std::move(paths)), m_target(std::move(target)), m_account(account),
      m_slots(threads > 1 ? std::make_unique<Slot[]>(m_paths.size()) : nullptr), m_workers(pool)
{
    if (!m_slots)
        return;
    // The consumer's thread is one of them: a worker more would take its core.
    const int workers = std::min<int>(threads - 1, int(m_paths.size()));
    for (int i = 0; i < workers; ++i)
        m_workers.Start([this] { Work(); });
}

PictureDecoder::~PictureDecoder()
{
    m_keep = 0;
    m_stop = true;
    m_noPixels = true;
    for (int i = 0; m_slots && i < m_taken; ++i)
        m_slots[i].drop = true;
    m_workers.Cancel();
}

void PictureDecoder::Drop(int from)
{
    m_noPixels = true;
    // Each entry once, however often a load says it: StopAhead comes with every cell made
    // beyond the first screens.
    const int taken = m_taken;
    for (int i = std::max(from, m_droppedTo); m_slots && i < taken; ++i)
        m_slots[i].drop = true;
    m_droppedTo = std::max(m_droppedTo, taken);
}

void PictureDecoder::Publish(int index, State state)
{
    m_slots[index].state = state;
    // Either the consumer sees the state, or this sees it waiting: no wake-up is lost.
    if (m_waitingFor == index) {
        std::lock_guard lock(m_mutex);
        m_ready.notify_one();
    }
}

void PictureDecoder::Work()
{
    ReadBuffer buffer;
    const int count = int(m_paths.size());
    for (;;) {
        // The pixels of the cells made so far come before more headers, until StopAhead:
        // those cells are on the first screens. The first screen's come even after Finish.
        if (int later = m_later; later < m_taken && (!m_noPixels || later < m_keep)) {
            if (m_later.compare_exchange_strong(later, later + 1) && m_slots[later].later)
                ReadLater(later, buffer);
            continue;
        }
        if (m_stop)
            return;
        if (const int index = m_next++; index < count) {
            ReadFirst(index, buffer);
            continue;
        }
        if (m_noPixels || m_later >= count)
            return;
        // Every header is read: the next cells are made in microseconds.
        std::this_thread::sleep_for(IdleSleep);
    }
}

void PictureDecoder::ReadFirst(int index, ReadBuffer &buffer)
{
    Slot &slot = m_slots[index];
    if (m_paths[index].isEmpty()) {
        Publish(index, Done);
        return;
    }
    // The cell needs only what the header tells: it may go on while the pixels come. A plain
    // bitmap's wait for its cell, but for a picture read whole with its header.
    const auto publish = [&](const PictureRead &found) {
        slot.picture = found;
        slot.later = found.plain && found.fileSize > PictureHeadBytes;
        Publish(index, Known);
        return slot.later || (found.plain && m_noPixels) ? QImage() : m_target(found);
    };
    const PictureRead read = ReadPicture(m_paths[index], buffer, publish, &m_noPixels, m_account);
    if (slot.later)
        return;
    if (read.Readable())
        slot.picture.pixels = read.pixels;
    else if (slot.state == Unread)
        slot.picture = read;
    Publish(index, Done);
}

void PictureDecoder::ReadLater(int index, ReadBuffer &buffer)
{
    Slot &slot = m_slots[index];
    const PictureRead &before = slot.picture;
    // Rows not read when the load ends are left to the paint.
    const auto same = [&](const PictureRead &found) {
        return found.identity == before.identity && found.size == before.size
                       && found.format == before.format
                   ? m_target(found)
                   : QImage();
    };
    slot.picture.pixels = ReadPicture(m_paths[index], buffer, same, &slot.drop, m_account).pixels;
    Publish(index, Done);
}

bool PictureDecoder::Ready(int index) const
{
    if (index < 0 || index >= int(m_paths.size()))
        return true;
    return m_slots && m_slots[index].state != Unread;
}

PictureRead PictureDecoder::Take(int index)
{
    if (index < 0 || index >= int(m_paths.size()))
        return {};
    // A picture this thread reads keeps no pixels: its paint reads them, on all cores.
    const PictureTarget none = [](const PictureRead &) { return QImage(); };
    if (!m_slots)
        return m_paths[index].isEmpty()
                   ? PictureRead()
                   : ReadPicture(m_paths[index], m_buffer, none, nullptr, m_account);

    // Entries skipped over are not wanted any more.
    for (int i = m_taken; i < index; ++i) {
        if (m_slots[i].state == Done)
            m_slots[i].picture = PictureRead();
    }
    m_taken = index + 1;
    Slot &slot = m_slots[index];
    // When the workers are behind, this thread reads the picture itself rather than wait.
    if (int unclaimed = index;
        slot.state == Unread && m_next.compare_exchange_strong(unclaimed, index + 1))
        return m_paths[index].isEmpty()
                   ? PictureRead()
                   : ReadPicture(m_paths[index], m_buffer, none, nullptr, m_account);
    for (int spin = 0; spin < HeaderSpins && slot.state == Unread; ++spin)
        std::this_thread::yield();
    if (slot.state == Unread) {
        std::unique_lock lock(m_mutex);
        m_waitingFor = index;
        m_ready.wait(lock, [&] { return slot.state != Unread; });
        m_waitingFor = -1;
    }
    if (slot.state == Done)
        return std::exchange(slot.picture, PictureRead());
    // Its pixels are still on their way: what was found, but for them, which a worker writes
    // meanwhile.
    slot.taken = true;
    PictureRead found;
    found.size = slot.picture.size;
    found.format = slot.picture.format;
    found.fileSize = slot.picture.fileSize;
    found.identity = slot.picture.identity;
    found.plain = slot.picture.plain;
    return found;
}

void PictureDecoder::Keep(int count)
{
    m_keep = std::max<int>(m_keep, count);
}

void PictureDecoder::StopAhead()
{
    Drop(m_keep);
}

std::vector<std::pair<int, QImage>> PictureDecoder::Finish()
{
    m_stop = true;
    Drop(m_keep);
    m_workers.Cancel();
    std::vector<std::pair<int, QImage>> late;
    for (int i = 0; m_slots && i < m_taken; ++i) {
        Slot &slot = m_slots[i];
        if (slot.taken && !slot.picture.pixels.isNull())
            late.emplace_back(i, std::exchange(slot.picture.pixels, QImage()));
    }
    return late;
}
