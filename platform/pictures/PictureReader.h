#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pictures/PictureJob.h"

class MemoryAccount;
class QObject;

// Reads picture files for a gallery on threads of its own: jobs go in, results come back, and
// that is all the two sides share. A thread holds nothing of an entry but the job it runs.
// Every call belongs to the thread that made the reader (the user-interface thread).
//
// A load's list is found in order by the threads, ahead of the consumer, while they have no
// job; jobs submitted go before it. Results are handed back in the order they end: the consumer
// takes them with Results, waits for them with WaitForResults, or is told through the event
// loop (Arrived) when they come while it does not wait.
//
// A thread blocked in the kernel (a stalled network disk) holds up no one: jobs are never
// waited for but with a deadline, Cancel drops what has not begun and every result of what
// has, and the destructor leaves a blocked thread to end on its own, or with the process.
class PictureReader
{
public:
    // threads counts the consumer's: threads - 1 of the reader's own find a list and run jobs,
    // and one more runs jobs only (with one thread, one runs jobs alone). What reading
    // allocates is reserved from account.
    PictureReader(int threads, std::shared_ptr<MemoryAccount> account);
    ~PictureReader();

    PictureReader(const PictureReader &) = delete;
    PictureReader &operator=(const PictureReader &) = delete;

    int Threads() const { return m_threads; }

    // Finds the list's pictures, from its first entry on, keeping the pixels that keep gives a
    // picture for (on any thread). Once stopPlain turns true, plain bitmaps' pixels are no
    // longer read. Replaces the list being found, if any.
    void Find(std::shared_ptr<const PictureList> list, PictureTarget keep,
              std::shared_ptr<std::atomic<bool>> stopPlain);
    // Whether entry is the next of the list to begin: then the caller has claimed it, and no
    // thread of the reader will read it.
    bool Claim(int entry);
    // Claims the list's next entry that no thread has begun, for the caller; -1 when there is
    // none.
    int ClaimNext();
    // Runs a Find as the reader's threads do, on the calling thread, for an entry it claimed, but
    // keeps no pixels: the consumer makes the cells, and a paint reads them on all cores.
    PictureResult FindHere(int entry);
    // No more entries of the list are begun.
    void StopFinding();

    // Begins job ahead of the list, after the jobs submitted before it.
    void Submit(PictureJob job);
    // The jobs not begun for those entries go before all others: a paint waits for them.
    void Hurry(const std::vector<int> &entries);
    // The results handed back since the last call.
    std::vector<PictureResult> Results();
    // Waits until a result is handed back, or the deadline passes: whether one is.
    bool WaitForResults(std::chrono::steady_clock::time_point deadline);
    // Called through the event loop when results are handed back while no one waits for them.
    std::function<void()> Arrived;

    // Drops the jobs not begun and the list; the jobs under way stop where a bitmap's rows
    // can, and their results never come back.
    void Cancel();
    // Called on the reading thread before each Read: a test stands in for a slow disk with it.
    void SetBeforeRead(std::function<void(const PicturePath &path)> beforeRead);

private:
    struct Shared;

    void Tell();

    const int m_threads;
    const std::shared_ptr<Shared> m_shared;
    ReadBuffer m_buffer;                      // the consumer's, for the entries it finds itself
    const std::unique_ptr<QObject> m_context; // for the results told through the event loop
};
