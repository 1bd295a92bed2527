#pragma once

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QImage>

#include "platform/pictures/PictureFile.h"
#include "platform/pictures/PictureState.h"

class MemoryAccount;
class PictureArena;
class QObject;
class QThreadPool;

// The pictures of one gallery, in memory within a budget, the capacity of the arena they are
// made in (none at all without one): beyond it a picture keeps its size and kind, and its
// pixels are read again from its file when it is painted. Pictures leave
// memory least recently painted first, never painted ones first of all, and the ones kept for
// good never. A paint's reads run on the pool; the paint waits for them a while at most, and
// a read that ends later makes its picture arrive through the event loop. Each picture's
// PictureState is kept here; only GalleryPictures calls the store. Belongs to the thread that
// made it, but for Target.
class PictureStore
{
public:
    // Pictures painted together are read on pool; what reading allocates besides the pictures
    // is made in account's room, when given.
    PictureStore(std::shared_ptr<PictureArena> memory, QThreadPool &pool,
                 std::shared_ptr<MemoryAccount> account = nullptr);

    // Pictures larger than box (in device pixels) are kept scaled down into it from now on;
    // an empty box keeps them at full size.
    void SetBox(QSize box) { m_box = box; }
    ~PictureStore();

    PictureStore(const PictureStore &) = delete;
    PictureStore &operator=(const PictureStore &) = delete;

    // Where a load's reading threads put pixels: a picture in the store's memory while the
    // budget has room for it, else none. The target is safe on any thread.
    PictureTarget Target() const;

    // Adds a picture as the load read it, its pixels in memory or not, or still coming; returns
    // its index. One that cannot be read is never shown.
    int Add(const QByteArray &path, PictureRead read, bool coming = false);
    // The pixels of a picture added as coming, read since; null when they were left in the file.
    void Give(int index, QImage pixels);
    QSize Size(int index) const;
    PictureState State(int index) const { return m_entries[index].state; }
    int Count() const { return int(m_entries.size()); }
    // Keeps a picture in memory for good.
    void Keep(int index);
    // The picture is about to be painted: those wanted together that are not in memory are
    // read together, on all cores, at the first Pixels call after.
    void Want(int index);
    // The picture's pixels, read again from its file when they are not in memory. A file that
    // is not the one the load read, unchanged, gives a null image, from then on; so does a
    // picture still being read, until it arrives.
    QImage Pixels(int index);
    // How long a paint waits for its reads; unbounded at first.
    void SetPaintWait(std::chrono::milliseconds wait) { m_wait = wait; }
    // Called, through the event loop, when a read that a paint stopped waiting for ends.
    std::function<void(int index)> Arrived;
    // Called on the reading thread before each read for a paint: a test stands in for a slow
    // disk with it.
    std::function<void(const QByteArray &path)> BeforeRead;
    // The pixels while they are in memory, else a null image.
    QImage InMemory(int index) const;
    // The memory that the pictures in memory take.
    qint64 Bytes() const;

private:
    struct Entry {
        QByteArray path;
        PictureRead read;
        PictureState state = PictureState::Unread;
        quint64 batch = 0; // the last batch that wanted it
        bool queued = false;
        std::list<int>::iterator place; // in m_droppable, when queued
    };
    struct Job;
    struct Shared;

    static bool IsInMemory(const Entry &entry)
    {
        return entry.state == PictureState::InMemory || entry.state == PictureState::Kept;
    }
    static bool Blank(const Entry &entry)
    {
        return entry.state == PictureState::Changed || entry.state == PictureState::Unreadable;
    }
    void Fetch();
    void Start(const std::shared_ptr<Job> &job);
    void Finish(Job &job);
    QImage Room(const PictureRead &read);
    QSize KeptSize(const PictureRead &read) const;
    QImage::Format KeptFormat(const PictureRead &read) const;
    bool DropOne();
    void Queue(int index, bool first);
    void Unqueue(Entry &entry);

    std::shared_ptr<PictureArena> m_arena;
    QThreadPool &m_pool;
    const std::shared_ptr<MemoryAccount> m_account;
    const std::shared_ptr<Shared> m_shared;
    const std::unique_ptr<QObject> m_context; // for reads that end after their paint
    std::chrono::milliseconds m_wait = std::chrono::milliseconds::max();
    std::vector<std::shared_ptr<Job>> m_reading; // reads a paint stopped waiting for
    QSize m_box;
    std::vector<Entry> m_entries;
    std::list<int> m_droppable; // pictures in memory that may leave it, the next to go in front
    std::vector<int> m_wanted;
    quint64 m_batch = 1;
    bool m_fetched = false; // the batch has been read: the next Want begins another
    // Read for the paint under way with no room to keep them: gone once painted, or when the
    // next paint begins.
    std::unordered_map<int, QImage> m_passing;
    // Read after their paint with no room to keep them: gone once painted.
    std::unordered_map<int, QImage> m_arrived;
};
