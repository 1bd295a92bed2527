#pragma once

#include <condition_variable>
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

private:
    void Submit(int index);

    struct Slot {
        QImage picture;
        bool done = false;
    };

    const std::vector<QString> m_paths;
    std::vector<Slot> m_slots;
    const int m_ahead;
    int m_submitted = 0;
    QThreadPool m_pool;
    std::mutex m_mutex;
    std::condition_variable m_decoded;
};
