#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QSize>
#include <QString>

#include "platform/pictures/ListedFiles.h"
#include "platform/pictures/PictureState.h"

struct PictureList;
struct PicturePath;
class MemoryAccount;
class PictureArena;
class PictureReader;
class PictureStore;

// The memory for a gallery's pictures: VISTARO_PICTURE_BUDGET_MB mebibytes when that is set
// to a whole number, else 256 MiB, or an eighth of the physical memory if that is less.
qint64 ConfiguredPictureBudget();

// The pictures of one gallery, and all of the policy of which are read when: the load's finding
// of each file, the pixels read ahead for its first screens, the paint's reading again, and
// which copies stay in memory. Belongs to the user-interface thread, where each entry's one
// state lives (PictureStore's table); the reading threads (PictureReader) only run jobs and hand
// back their results.
//
// A load: BeginLoad hands the folder's files to the reader, whose threads find each one's
// picture in order, ahead of the window making the cells; each cell waits for its entry to be
// Found (or finds it itself when no thread has begun it) and reports where it was Placed. A
// plain bitmap's pixels are read once its cell is placed, for the first screens only; other
// pictures are decoded as they are found and kept while the load's room allows. EndLoad reads
// the first screen's pictures that are not in memory, waits for them a second at most, and
// keeps them; what comes later is painted when it comes.
//
// Invariants:
// - The budget is the arena's capacity: every copy kept is made in it, and what reading
//   allocates besides is reserved from the same account (MemoryAccount). A load keeps copies in
//   three quarters of it at most, so that its reads always find room; a picture larger than
//   the account's PictureLimit is not read, so that the process keeps to the budget + 100 MiB.
// - A copy is kept at the size it is painted (in manual mode, scaled down into its box), never
//   larger; one painted larger than it is kept is read again, never stretched.
// - No wait on a disk is unbounded but the load's for each file's header: a paint waits 50 ms
//   at most for the files it reads, the end of a load a second; the gallery's background shows
//   at the place of a picture not read by then, until it arrives and its place is repainted.
//   Clear and the destructor wait for nothing.
// - No paint reads a file during a load: it shows what is in memory.
// - An entry's index stays the same until Clear, across loads that add to the gallery.
class GalleryPictures
{
public:
    struct LoadSettings {
        int threads = 1;          // counting the user-interface thread
        qint64 budget = 0;        // bytes for pictures in memory
        std::optional<QSize> box; // manual mode's, in logical pixels; none in automatic mode
        qreal pixelRatio = 1;     // of the gallery's screen
    };

    GalleryPictures();
    ~GalleryPictures();

    GalleryPictures(const GalleryPictures &) = delete;
    GalleryPictures &operator=(const GalleryPictures &) = delete;

    // Makes what a load needs before it begins, the memory for its pictures and the reading
    // threads, for threads and budget as in LoadSettings; a load makes what was not.
    void Prepare(int threads, qint64 budget);
    // Begins reading the files of folder, those not openable never opened; returns the entry of
    // the first of them.
    int BeginLoad(const QString &folder, ListedFiles files, const LoadSettings &settings);
    // Whether Found(entry) would return at once, without waiting or reading the file itself.
    bool Ready(int entry);
    // Waits until the load's entry is found, or finds it on this thread when no reading thread
    // has begun it: whether it holds a picture. Entries are found in rising order.
    bool Found(int entry);
    // The load's cells are placed from now on, on a gallery screenHeight high: its first screen
    // and those read ahead are counted from there, as the window is when its cells come.
    void BeginPlacing(int screenHeight) { m_screenHeight = screenHeight; }
    // The entry's picture has been placed with its top edge there.
    void Placed(int entry, int top);
    // Whether a picture has been placed below the first screen: no later one can come on it.
    bool FirstScreenPlaced() const { return m_firstScreenPlaced; }
    // Reads the first screen's pictures that are not in memory, waits for them a second at
    // most, and keeps them in memory: the gallery opens on that screen, and every return to
    // the top shows it again. Once for each load; EndLoad does it if it has not been done.
    void ReadFirstScreen();
    // Ends the load begun last.
    void EndLoad();
    // Forgets every entry; with memory too, gives the memory back.
    void Clear(bool memory);

    PictureState State(int entry) const;
    // The entry's file name, the bytes the folder gave.
    QByteArray Name(int entry) const;
    // The picture's size as the load found it.
    QSize Size(int entry) const;
    // The picture is about to be painted at painted (device pixels): those wanted together are
    // read together.
    void Want(int entry, QSize painted);
    // The picture may be painted soon, at painted: read now, if the budget has room for it
    // beside what the last paint showed.
    void ReadAhead(int entry, QSize painted);
    // The pixels to paint at painted, read again from the file when they are not in memory,
    // but during a load; null when the picture paints blank, or is still being read.
    QImage Pixels(int entry, QSize painted);
    // Whether a paint leaves the entry's picture for later: it is being read for a paint that
    // stopped waiting for it, or a load is under way and it is not in memory.
    bool Pending(int entry) const;
    // Called when an entry's picture arrives after its paint, or is found changed: its place
    // is to be painted again.
    std::function<void(int entry)> Arrived;
    // Called on the reading thread before each read of pixels: a test stands in for a slow
    // disk with it.
    void SetBeforeRead(std::function<void(const PicturePath &path)> beforeRead);
    // The memory that the pictures in memory take.
    qint64 Bytes() const;

private:
    bool FirstScreen(int entry) const { return entry >= m_firstScreen && entry < m_firstScreenEnd; }
    const std::shared_ptr<const PictureList> &ListOf(int entry) const;
    void Submit(struct PictureJob job);
    // Takes the results handed back; tells of those that a paint under way will not show.
    void Receive(bool painting);
    // Until none of entries is being read, or the deadline.
    void WaitFor(const std::vector<int> &entries, std::chrono::steady_clock::time_point deadline);
    void Fetch();

    std::shared_ptr<PictureArena> m_arena; // kept from one load to the next until a Clear
    std::shared_ptr<MemoryAccount> m_account;
    std::unique_ptr<PictureReader> m_reader;
    std::unique_ptr<PictureStore> m_store;
    std::vector<std::shared_ptr<const PictureList>> m_lists; // each load's, in entry order
    std::function<void(const PicturePath &)> m_beforeRead;

    // The load under way, or the last one.
    bool m_loading = false;
    LoadSettings m_load;
    int m_screenHeight = 0; // of the gallery's viewport, as its cells are placed
    std::shared_ptr<std::atomic<bool>> m_stopPlain;
    int m_firstScreen = 0, m_firstScreenEnd = 0; // its first screen's entries
    bool m_firstScreenPlaced = false;
    bool m_firstScreenRead = false;

    // The paint under way: what it wants read, until it reads them.
    std::vector<std::pair<int, QSize>> m_wanted;
    bool m_fetched = true;
};
