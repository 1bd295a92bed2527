/*
 * Serves bytes of a file region out of one buffer, reading only when those asked for are not all
 * held. Both accessors check the region, then the held span, and otherwise refill from the
 * requested offset. Stepping back before that span therefore reads again.
 */
#include "platform/pictures/FileWindow.h"

#include <algorithm>

#include "platform/files/RegularFile.h"
#include "platform/pictures/MemoryAccount.h"

FileWindow::FileWindow(const RegularFile &file, char *buffer, qint64 capacity, qint64 held,
                       qint64 heldBytes, qint64 begin, qint64 end, ReadMemory &memory,
                       const std::atomic<bool> *stop)
    : m_file(file), m_data(buffer), m_capacity(capacity), m_held(held), m_heldBytes(heldBytes),
      m_begin(begin), m_end(end), m_memory(memory), m_stop(stop)
{
}

bool FileWindow::Fill(qint64 at, qint64 count)
{
    if (at < m_begin || count > m_end - at)
        return false;
    // Checked only on a refill, so bytes already held are still served after a stop.
    if (m_stop && *m_stop) {
        m_stopped = true;
        return false;
    }
    if (count > m_capacity) {
        // A row wider than the buffer: read alone.
        m_data = m_memory.NewBytes(count);
        m_capacity = count;
    }
    const qint64 length = std::min(m_capacity, m_end - at);
    m_held = at;
    m_heldBytes = m_file.ReadAt(m_data, length, at);
    if (m_heldBytes != length) {
        // A short read fails too, and its partial bytes must not serve later calls.
        m_heldBytes = 0;
        m_failed = true;
        return false;
    }
    return true;
}

const uchar *FileWindow::At(qint64 at, qint64 count)
{
    if (at < m_begin || count > m_end - at)
        return nullptr;
    // With bytes 0 to 4095 held, 200 asked at 4000 refill from 4000, reading 96 again.
    if (at < m_held || at + count > m_held + m_heldBytes) {
        if (!Fill(at, count))
            return nullptr;
    }
    return reinterpret_cast<const uchar *>(m_data + (at - m_held));
}

const uchar *FileWindow::From(qint64 at, qint64 &available)
{
    if (at < m_begin || at >= m_end)
        return nullptr;
    if (at < m_held || at >= m_held + m_heldBytes) {
        if (!Fill(at, 1))
            return nullptr;
    }
    // The buffer passed in may hold bytes past the region's end.
    available = std::min(m_held + m_heldBytes, m_end) - at;
    return reinterpret_cast<const uchar *>(m_data + (at - m_held));
}
