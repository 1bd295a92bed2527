#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QImage>

#include "platform/pictures/HugePageAllocator.h"
#include "platform/pictures/PictureJob.h"
#include "platform/pictures/PictureState.h"

class PictureArena;

// The one table of a gallery's pictures: for each entry what the load found, its state and the
// copy of its pixels in memory, within the budget of the arena the copies are made in (none at
// all without one). Copies leave memory least recently painted first, never painted ones
// before any painted one (the last found of them first), Kept ones never, and none painted by
// the paint under way. Every change of an entry's state is made here; the store belongs to the
// thread that made it.
class PictureStore
{
public:
    explicit PictureStore(std::shared_ptr<PictureArena> arena);
    ~PictureStore();

    PictureStore(const PictureStore &) = delete;
    PictureStore &operator=(const PictureStore &) = delete;

    // Adds count entries, Listed; returns the first's index.
    int Append(int count);
    int Count() const { return int(m_entries.size()); }
    PictureState State(int entry) const { return m_entries[size_t(entry)].state; }
    // What the load found: the picture's size and format and the file's identity.
    const PictureRead &Found(int entry) const { return m_entries[size_t(entry)].found; }
    // The copy in memory, or a null image.
    QImage InMemory(int entry) const;
    // The memory that the copies in the budget take.
    qint64 Bytes() const;

    // Takes a job's result for its entry; a copy that comes into memory with keep stays there
    // for good. Returns whether what the entry shows changed.
    bool Apply(PictureResult result, bool keep);
    // The entry's copy in memory stays there for good.
    void Keep(int entry);

    // A paint begins; Passing copies that no paint took since the one before are gone.
    void BeginPaint();
    // Whether the paint under way shows the entry.
    bool PaintedNow(int entry) const { return m_entries[size_t(entry)].paint == m_paint; }
    // The entries painted now, each at its size in device pixels: the jobs that make their
    // copies fit for it, where they need one (their states are then Reading; the jobs' lists
    // are the caller's to give). A copy smaller than it is painted is dropped and read again, a
    // larger one is scaled down; one the budget has no room for is read beyond it, for this
    // paint alone.
    std::vector<PictureJob> Paint(const std::vector<std::pair<int, QSize>> &painted);
    // The job that reads an entry left in its file at the size the load keeps it, if the budget
    // has room for it, leaving leave bytes free; its state is then Reading.
    std::optional<PictureJob> ReadAhead(int entry, QSize kept, qint64 leave);
    // The job that reads an entry left in its file, to be painted soon at painted, if the
    // budget has room for it beside what the last paint showed; its state is then Reading.
    std::optional<PictureJob> ReadNear(int entry, QSize painted);
    // The pixels to paint, or a null image: a Passing copy is gone once given.
    QImage Pixels(int entry);

private:
    // Packed: a gallery holds one for each file of its folder.
    struct Entry {
        PictureRead found;          // pixels: the copy, in InMemory, Kept and Passing only
        quint32 paint = 0;          // the last paint that showed it, or that it passed in
        int older = -1, newer = -1; // in the order copies leave memory, while one may
        PictureState state = PictureState::Listed;
    };

    Entry &At(int entry) { return m_entries[size_t(entry)]; }
    std::optional<PictureJob> Fit(int entry, QSize painted);
    PictureJob Job(int entry, PictureJob::Kind kind, QImage target, QSize size);
    // A picture in the budget, made room for by dropping copies that may go.
    QImage Room(QSize size, QImage::Format format);
    // InMemory or Kept -> InFile.
    void Drop(int entry);
    void Link(int entry, bool first);
    void Unlink(int entry);

    const std::shared_ptr<PictureArena> m_arena;
    std::vector<Entry, HugePageAllocator<Entry>> m_entries;
    int m_first = -1, m_last = -1; // the next copy to leave memory, and the last
    // The entries in Passing, so that a paint scans no whole table.
    std::vector<int> m_passing;
    quint32 m_paint = 1;
};
