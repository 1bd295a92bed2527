#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>
#include <QString>
#include <QThreadPool>

// Decodes a list of picture files on a pool of threads, a bounded number ahead of the one
// being taken, so that decoding runs on every core while memory stays near what the
// consumer holds. Pictures are taken in list order, from one thread; the workers only call
// ReadPictureFile, which is safe on any thread. With one thread nothing runs in the
// background: Take reads the file itself.
class PictureDecoder
{
public:
    // An empty path stands for an entry that must not be opened: it gives an empty picture.
    PictureDecoder(std::vector<QString> paths, int threads);
    ~PictureDecoder();

    PictureDecoder(const PictureDecoder &) = delete;
    PictureDecoder &operator=(const PictureDecoder &) = delete;

    // The picture of entry index (empty if it cannot be read). Indices must rise from one
    // call to the next.
    QImage Take(int index);
    // Whether Take(index) would return at once, without waiting or reading the file itself.
    bool Ready(int index) const;

private:
    void Work();
    QImage Read(int index) const;
    bool HasRoom(int index) const;
    void WakeWorkers(bool always);

    struct Slot {
        QImage picture; // written by one worker before done, read by the consumer after
        std::atomic<bool> done = false;
    };

    const std::vector<QString> m_paths;
    const int m_window;
    const std::unique_ptr<Slot[]> m_slots;

    // A wake-up costs more than a small picture's decoding, so each side runs on atomics
    // and sleeps, or wakes the other, only when it must.
    std::atomic<int> m_next = 0;  // the next entry for a worker to claim
    std::atomic<int> m_taken = 0; // the entry the consumer is at
    std::atomic<int> m_waitingFor = -1;
    std::atomic<int> m_idleWorkers = 0;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_ready; // the picture the consumer waits for is done
    std::condition_variable m_room;  // the consumer moved on: more may be decoded

    QThreadPool m_pool;
};
