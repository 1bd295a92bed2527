#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QThreadPool>

#include "platform/pictures/PictureState.h"

class MemoryAccount;
class PictureArena;
class PictureDecoder;
class PictureStore;

// The memory for a gallery's pictures: VISTARO_PICTURE_BUDGET_MB mebibytes when that is set
// to a whole number, else 256 MiB, or an eighth of the physical memory if that is less.
qint64 ConfiguredPictureBudget();

// The pictures of one gallery: the memory they are kept in, the store that keeps them, the
// load's reading ahead and the paint's reading again, and all of the policy of which pictures
// are read ahead, which stay in memory and which a paint reads again. Belongs to the
// user-interface thread; its workers never call back into it.
//
// A load, across the units: BeginLoad hands the folder's paths to a PictureDecoder, whose
// workers read headers, and the pixels of the pictures read whole with them, into pictures
// the store's Target makes in the arena. The window makes the cells in order; each cell Takes
// its entry (waiting for its header at most) and reports where it was Placed. Pixels of plain
// bitmaps are read once their cell is made, and only for the first screens. EndLoad stops the
// workers once they have read the first screen's pixels, hands their late pixels to the store and
// keeps the first screen's pictures.
//
// Invariants:
// - The budget is enforced by the arena's capacity: every picture kept is made in it, what
//   reading allocates besides holds as much of its room while it lives (MemoryAccount), and
//   the store makes room only by dropping pictures when the arena refuses one. A load keeps
//   pictures in three quarters of it at most, so that reading always finds room.
// - A picture larger than manual mode's box is kept at the size it is painted, never whole.
// - A paint waits 50 ms at most for the files it reads; the gallery's background shows at the
//   place of a picture not read by then, until it arrives and its place is repainted.
// - No paint reads a file during a load: the load runs inside its command without going back
//   to the event loop, but the status panel's forced repaint may paint the gallery too; that
//   paint shows what is in memory, and the load's end repaints the gallery.
// - Workers never read pixels for entries the consumer skipped: those are dropped when the
//   next entry is taken.
// - An entry's index stays the same until Clear, across loads that add to the gallery.
class GalleryPictures
{
public:
    struct LoadSettings {
        int threads = 1;      // counting the user-interface thread
        qint64 budget = 0;    // bytes for pictures in memory
        int screenHeight = 0; // of the gallery's viewport
        QSize box;            // manual mode's, in device pixels; empty in automatic mode
    };

    GalleryPictures();
    ~GalleryPictures();

    GalleryPictures(const GalleryPictures &) = delete;
    GalleryPictures &operator=(const GalleryPictures &) = delete;

    // Begins reading paths, an empty one for an entry that must not be opened; returns the
    // entry of the first of them.
    int BeginLoad(std::vector<QByteArray> paths, const LoadSettings &settings);
    // Whether Take(entry) would return at once.
    bool Ready(int entry) const;
    // Takes the load's entry, in rising order: whether it holds a picture.
    bool Take(int entry);
    // The entry's picture has been placed with its top edge there.
    void Placed(int entry, int top);
    // Ends the load begun last.
    void EndLoad();
    // Forgets every entry; with memory too, gives the memory back.
    void Clear(bool memory);

    PictureState State(int entry) const;
    // The picture's size as the load found it.
    QSize Size(int entry) const;
    // The picture is about to be painted: those wanted together are read together.
    void Want(int entry);
    // The pixels, read again from the file when they are not in memory, but during a load;
    // null when the picture paints blank, or is still being read. A paint waits for its reads
    // 50 ms at most: a picture read later arrives through the event loop and calls the
    // entry's watcher.
    QImage Pixels(int entry);
    // Whether a paint leaves the entry's picture for later: it is being read for a paint that
    // stopped waiting for it, or a load is under way and it is not in memory.
    bool Pending(int entry) const;
    // Called when the entry's picture arrives after its paint; an empty one stops watching.
    void Watch(int entry, std::function<void()> arrived);
    // Called on the reading thread before each read for a paint: a test stands in for a slow
    // disk with it.
    void SetBeforeRead(std::function<void(const QByteArray &path)> beforeRead);
    // The memory that the pictures in memory take.
    qint64 Bytes() const;

private:
    // The threads that read for a load and for a paint, the user-interface thread besides.
    QThreadPool m_pool;
    std::shared_ptr<PictureArena> m_arena; // kept from one load to the next until a Clear
    std::shared_ptr<MemoryAccount> m_account;
    std::vector<std::function<void()>> m_watchers; // by entry
    std::function<void(const QByteArray &)> m_beforeRead;
    std::unique_ptr<PictureStore> m_store;
    std::unique_ptr<PictureDecoder> m_decoder; // while a load runs
    int m_first = 0;                           // the load's first entry
    int m_screenHeight = 0;
    std::vector<int> m_tops; // by entry of the load, -1 for one not placed
};
