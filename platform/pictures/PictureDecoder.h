#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QByteArray>

#include "platform/pictures/PictureFile.h"
#include "platform/pictures/TaskGroup.h"

// Reads a list of picture files on a pool of threads (the pictures' own), ahead of the one being
// taken, so that decoding runs on every core while the consumer places cells. The workers run
// through the list without waiting for the consumer, which waits for a picture's header and kind,
// never for a plain bitmap's pixels: those may come after it took the picture, until Finish. The
// workers read the headers, and every picture that its header's read holds whole; they read a
// plain bitmap's pixels only once its cell is made, before the next header, until StopAhead.
// The pixels kept are only those the target has room for. Pictures are taken in list
// order, from one thread; the workers only call ReadPicture, each with its own buffer, and the
// target, which must be safe on any thread. When the consumer reaches an entry that no
// worker has begun, and always with one thread, it reads the file itself, keeping no pixels.
class PictureDecoder
{
public:
    // threads counts the consumer's; the others run on pool. An empty path stands for an entry
    // that must not be opened: it cannot be read.
    // What reading allocates besides the target's pictures is reserved from account, when
    // given.
    PictureDecoder(std::vector<QByteArray> paths, int threads, PictureTarget target,
                   QThreadPool &pool, MemoryAccount *account = nullptr);
    ~PictureDecoder();

    PictureDecoder(const PictureDecoder &) = delete;
    PictureDecoder &operator=(const PictureDecoder &) = delete;

    const QByteArray &Path(int index) const { return m_paths[index]; }
    // What reading entry index found. Indices must rise from one call to the next.
    PictureRead Take(int index);
    // Whether Take(index) would return at once, without waiting or reading the file itself.
    bool Ready(int index) const;
    // Whether the picture taken at index still has its pixels on their way, until Finish.
    bool Coming(int index) const { return m_slots && m_slots[index].taken; }
    // The pixels of the entries before count are the first screen's: they are read on,
    // through StopAhead and Finish, which waits for them.
    void Keep(int count);
    // From now on plain bitmaps' pixels are left in their files, but for those kept: what the
    // workers have begun reading is dropped, and later ones are read for their headers alone.
    void StopAhead();
    // Begins no more entries, and stops reading the rows of plain bitmaps under way, but for
    // those kept. Returns, by entry, the pixels of the pictures taken before their pixels were
    // decoded.
    std::vector<std::pair<int, QImage>> Finish();

private:
    enum State { Unread, Known, Done };
    struct Slot {
        // What was found, but for the pixels, is written before Known; the pixels before Done.
        PictureRead picture;
        std::atomic<int> state = Unread;
        std::atomic<bool> later = false; // a plain bitmap's pixels, once its cell is made
        std::atomic<bool> drop = false;  // stops reading them
        bool taken = false;              // by the consumer, before Done
    };

    void Work();
    void ReadFirst(int index, ReadBuffer &buffer);
    void ReadLater(int index, ReadBuffer &buffer);
    void Publish(int index, State state);
    // Drops the pixels of the entries taken from that one on, and reads no more but those
    // kept. The consumer's.
    void Drop(int from);

    const std::vector<QByteArray> m_paths;
    const PictureTarget m_target;
    MemoryAccount *const m_account;
    const std::unique_ptr<Slot[]> m_slots; // none with one thread

    // A wake-up costs more than a small picture's decoding, so a worker with nothing to do
    // sleeps 50 us and looks again rather than wait to be woken; the consumer spins a while
    // for a header, and sleeps, to be woken, only when it must.
    std::atomic<int> m_next = 0;  // the next entry for a worker to begin
    std::atomic<int> m_later = 0; // the next entry whose pixels a worker may read once made
    std::atomic<int> m_taken = 0; // the next entry for the consumer
    std::atomic<int> m_keep = 0;  // the entries before it are the first screen's
    int m_droppedTo = 0;          // Drop has seen the entries before it
    std::atomic<int> m_waitingFor = -1;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_noPixels = false; // for plain bitmaps
    std::mutex m_mutex;
    std::condition_variable m_ready; // the picture the consumer waits for is known

    ReadBuffer m_buffer; // the consumer's, when it reads a picture itself
    TaskGroup m_workers; // last: gone first, when every worker has ended
};
