/*
 * Shares one arena's memory among several reads, making a read wait when the arena has no room.
 * ReadMemory counts its own requests and passes that count as own, while MemoryAccount totals them
 * all in m_held under its mutex. Destroying a ReadMemory gives its count back and wakes the
 * waiting reads to try again.
 */
#include "platform/pictures/MemoryAccount.h"

#include "platform/pictures/PictureArena.h"

MemoryAccount::MemoryAccount(std::shared_ptr<PictureArena> arena) : m_arena(std::move(arena)) {}

qint64 MemoryAccount::PictureLimit() const
{
    return std::max(BeyondBudget, m_arena ? m_arena->Capacity() / 4 : 0);
}

template <typename Made, typename Make> Made MemoryAccount::Reserve(const Make &make, int own)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        Made made = m_arena ? make() : Made();
        // Only a read that holds nothing waits, so that no two reads wait on each other.
        if (!(made == Made()) || own > 0 || m_held == 0) {
            // Counted even when made is null, since ReadMemory counts the call before it knows the
            // result and later releases that number.
            ++m_held;
            return made;
        }
        m_released.wait(lock);
    }
}

QImage MemoryAccount::NewPicture(QSize size, QImage::Format format, int own)
{
    return Reserve<QImage>([&] { return m_arena->NewPicture(size, format); }, own);
}

std::shared_ptr<char> MemoryAccount::NewBytes(qint64 bytes, int own)
{
    return Reserve<std::shared_ptr<char>>([&] { return m_arena->NewBytes(bytes); }, own);
}

void MemoryAccount::Release(int count)
{
    std::lock_guard lock(m_mutex);
    m_held -= count;
    m_released.notify_all();
}

qint64 PictureBytes(QSize size, QImage::Format format)
{
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows round up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 151 / 32 = 4
    // words, 16 bytes.
    return (qint64(size.width()) * bitsPerPixel + 31) / 32 * 4 * size.height();
}

ReadMemory::~ReadMemory()
{
    // What was allocated is gone by now: it lived in the read's frames, or here.
    m_bytes.clear();
    // Last, because the reads this wakes ask the arena again at once.
    if (m_held > 0)
        m_account->Release(m_held);
}

bool ReadMemory::MayHold(QSize size, QImage::Format format) const
{
    return !m_account || PictureBytes(size, format) <= m_account->PictureLimit();
}

QImage ReadMemory::NewPicture(QSize size, QImage::Format format)
{
    const qint64 bytes = PictureBytes(size, format);
    if (m_account && bytes > SmallAllocation) {
        QImage picture = m_account->NewPicture(size, format, m_held++);
        // A refused picture of at most BeyondBudget bytes is made outside the arena; a larger one
        // stays null.
        if (!picture.isNull() || bytes > BeyondBudget)
            return picture;
    }
    return QImage(size, format);
}

char *ReadMemory::NewBytes(qint64 bytes)
{
    std::shared_ptr<char> memory;
    if (m_account && bytes > SmallAllocation)
        memory = m_account->NewBytes(bytes, m_held++);
    if (!memory)
        memory = std::shared_ptr<char>(new char[size_t(bytes)], std::default_delete<char[]>());
    return m_bytes.emplace_back(std::move(memory)).get();
}
