#pragma once

#include <map>
#include <memory>
#include <mutex>

#include <QImage>

// Memory for decoded pictures: one region of a fixed capacity, mapped once and asking for huge
// pages, from which pictures are made and to which they go back when their last copy is gone.
// Nothing goes back to the system until the arena and every picture made in it are gone, so
// pictures decoded on many threads cost neither a page fault per page nor a call to the system
// each. A picture may outlive the arena's owner. Safe on any thread.
class PictureArena : public std::enable_shared_from_this<PictureArena>
{
public:
    // An arena of capacity bytes, or nullptr when there is no room at all (a capacity of 0) or
    // the system gives no address space.
    static std::shared_ptr<PictureArena> Create(qint64 capacity);
    ~PictureArena();

    PictureArena(const PictureArena &) = delete;
    PictureArena &operator=(const PictureArena &) = delete;

    // A picture of that size and format, its pixels undefined; a null image when the arena has
    // no room left for it, or would have fewer than leave bytes left after it. An indexed
    // picture's room counts its colour table of 256 entries, which Qt keeps.
    QImage NewPicture(QSize size, QImage::Format format, qint64 leave = 0);
    // Bytes made here, until the last copy of the pointer goes; null when the arena has no
    // room left for them.
    std::shared_ptr<char> NewBytes(qint64 bytes);
    // The bytes that the pictures and bytes made here take, with their bookkeeping and colour
    // tables: at most the capacity.
    qint64 Used() const;
    qint64 Capacity() const { return m_capacity; }

private:
    struct Block;
    PictureArena(char *mapping, qint64 mapped, char *base, qint64 capacity);
    static void Free(void *block);
    // A region of bytes, and beside counted with it but kept elsewhere.
    qint64 Reserve(qint64 bytes, qint64 beside, qint64 leave);
    void Release(qint64 offset, qint64 bytes, qint64 beside);

    char *const m_mapping;
    const qint64 m_mapped;
    char *const m_base; // aligned to a huge page
    const qint64 m_capacity;
    mutable std::mutex m_mutex;
    std::map<qint64, qint64> m_free; // offset to length, no two adjacent
    qint64 m_used = 0;
};
