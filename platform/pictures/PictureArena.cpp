#include "platform/pictures/PictureArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include <QPixelFormat>

namespace {

constexpr qint64 HugePage = 2 * 1024 * 1024;
// Each block starts with its bookkeeping; the pixels after it keep the alignment that wide
// vector instructions like.
constexpr qint64 Alignment = 64;

qint64 RoundUp(qint64 value, qint64 step)
{
    return (value + step - 1) / step * step;
}

} // namespace

struct PictureArena::Block {
    std::shared_ptr<PictureArena> arena;
    qint64 offset;
    qint64 length;
    qint64 beside; // counted, not in the region
};

std::shared_ptr<PictureArena> PictureArena::Create(qint64 capacity)
{
    if (capacity < Alignment)
        return nullptr;
    // Address space only: a page costs memory when a picture first writes to it. One huge
    // page more than needed, so that the arena can start on a huge page's boundary.
    const qint64 mapped = RoundUp(capacity, HugePage) + HugePage;
    void *mapping = ::mmap(nullptr, size_t(mapped), PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    char *base = reinterpret_cast<char *>(RoundUp(reinterpret_cast<qintptr>(mapping), HugePage));
    // A 2 MiB page costs one fault where 512 small ones would each cost theirs. Advice only:
    // without huge pages the arena works the same.
    ::madvise(base, size_t(RoundUp(capacity, HugePage)), MADV_HUGEPAGE);
    return std::shared_ptr<PictureArena>(
        new PictureArena(static_cast<char *>(mapping), mapped, base, capacity));
}

PictureArena::PictureArena(char *mapping, qint64 mapped, char *base, qint64 capacity)
    : m_mapping(mapping), m_mapped(mapped), m_base(base), m_capacity(capacity)
{
    m_free.emplace(0, capacity / Alignment * Alignment);
}

PictureArena::~PictureArena()
{
    ::munmap(m_mapping, size_t(m_mapped));
}

qint64 PictureArena::Used() const
{
    std::lock_guard lock(m_mutex);
    return m_used;
}

qint64 PictureArena::Reserve(qint64 bytes, qint64 beside, qint64 leave)
{
    std::lock_guard lock(m_mutex);
    if (m_used + bytes + beside > m_capacity - leave)
        return -1;
    for (auto it = m_free.begin(); it != m_free.end(); ++it) {
        if (it->second < bytes)
            continue;
        // From the free range's end, so that its start, the map's key, stays.
        it->second -= bytes;
        const qint64 offset = it->first + it->second;
        if (it->second == 0)
            m_free.erase(it);
        m_used += bytes + beside;
        return offset;
    }
    return -1;
}

void PictureArena::Release(qint64 offset, qint64 bytes, qint64 beside)
{
    std::lock_guard lock(m_mutex);
    m_used -= bytes + beside;
    auto next = m_free.lower_bound(offset);
    if (next != m_free.begin()) {
        if (auto prev = std::prev(next); prev->first + prev->second == offset) {
            prev->second += bytes;
            if (next != m_free.end() && offset + bytes == next->first) {
                prev->second += next->second;
                m_free.erase(next);
            }
            return;
        }
    }
    if (next != m_free.end() && offset + bytes == next->first) {
        bytes += next->second;
        m_free.erase(next);
    }
    m_free.emplace(offset, bytes);
}

QImage PictureArena::NewPicture(QSize size, QImage::Format format, qint64 leave)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return {};
    const qint64 bitsPerPixel = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows padded to 32 bits, as QImage pads its own.
    const qint64 bytesPerLine = (size.width() * bitsPerPixel + 31) / 32 * 4;
    if (bitsPerPixel <= 0 || bytesPerLine > m_capacity / size.height())
        return {};
    const qint64 length = RoundUp(Alignment + bytesPerLine * size.height(), Alignment);
    // An indexed picture's colour table, of every index, lies beside its pixels where Qt keeps
    // it, and counts: for a small picture it is larger than the pixels.
    const qint64 beside = format == QImage::Format_Indexed8 ? 256 * qint64(sizeof(QRgb)) : 0;
    const qint64 offset = Reserve(length, beside, leave);
    if (offset < 0)
        return {};
    static_assert(sizeof(Block) <= Alignment);
    auto *block = new (m_base + offset) Block{shared_from_this(), offset, length, beside};
    auto *pixels = reinterpret_cast<uchar *>(m_base + offset + Alignment);
    QImage picture(pixels, size.width(), size.height(), bytesPerLine, format, &PictureArena::Free,
                   block);
    if (picture.isNull())
        Free(block);
    return picture;
}

std::shared_ptr<char> PictureArena::NewBytes(qint64 bytes)
{
    const qint64 length = RoundUp(std::max<qint64>(bytes, 1), Alignment);
    const qint64 offset = Reserve(length, 0, 0);
    if (offset < 0)
        return nullptr;
    return std::shared_ptr<char>(m_base + offset,
                                 [arena = shared_from_this(), offset, length](char *) {
                                     arena->Release(offset, length, 0);
                                 });
}

void PictureArena::Free(void *block)
{
    auto *b = static_cast<Block *>(block);
    // The block's bookkeeping lives in the arena, which may go with the last reference to it.
    const std::shared_ptr<PictureArena> arena = std::move(b->arena);
    const qint64 offset = b->offset, length = b->length, beside = b->beside;
    b->~Block();
    arena->Release(offset, length, beside);
}
