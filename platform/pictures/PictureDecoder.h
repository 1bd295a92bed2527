#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QThreadPool>

#include "platform/pictures/PictureFile.h"

// Reads a list of picture files on a pool of threads, ahead of the one being taken, so that
// decoding runs on every core while the consumer places cells. The workers run through the
// list without waiting for the consumer: the pixels they keep are only those that the target
// has room for, and what a plain bitmap's header tells costs next to nothing. Pictures are
// taken in list order, from one thread; the workers only call ReadPicture, each with its own
// buffer, and the target, which must be safe on any thread. With one thread nothing runs in
// the background: Take reads the file itself.
class PictureDecoder
{
public:
    // An empty path stands for an entry that must not be opened: it cannot be read.
    PictureDecoder(std::vector<QString> paths, int threads, PictureTarget target);
    ~PictureDecoder();

    PictureDecoder(const PictureDecoder &) = delete;
    PictureDecoder &operator=(const PictureDecoder &) = delete;

    const QString &Path(int index) const { return m_paths[index]; }
    // What reading entry index found. Indices must rise from one call to the next.
    PictureRead Take(int index);
    // Whether Take(index) would return at once, without waiting or reading the file itself.
    bool Ready(int index) const;

private:
    void Work();
    PictureRead Read(int index, ReadBuffer &buffer) const;

    struct Slot {
        PictureRead picture; // written by one worker before done, read by the consumer after
        std::atomic<bool> done = false;
    };

    const std::vector<QString> m_paths;
    const PictureTarget m_target;
    const std::unique_ptr<Slot[]> m_slots; // none with one thread

    // A wake-up costs more than a small picture's decoding, so the workers never sleep, and
    // the consumer sleeps, and is woken, only when it must.
    std::atomic<int> m_next = 0;  // the next entry for a worker to claim
    std::atomic<int> m_taken = 0; // the entry the consumer is at
    std::atomic<int> m_waitingFor = -1;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_ready; // the picture the consumer waits for is done

    ReadBuffer m_buffer; // the consumer's, when it reads a picture itself
    QThreadPool m_pool;
};
