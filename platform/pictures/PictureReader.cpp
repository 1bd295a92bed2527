#include "platform/pictures/PictureReader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <QMetaObject>
#include <QObject>

#include "platform/files/FolderHandle.h"
#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureScaler.h"

PicturePath PictureList::PathOf(int entry) const
{
    const size_t index = size_t(entry - first);
    return {folder.get(), names.At(index), openable[index]};
}

namespace {

// How often a consumer waiting for a result yields before it sleeps: a file's header comes
// sooner than a sleep and a wake-up take. Measured on a load of 20,000 small files pinned to
// two cores, 234 ms without, 180 ms with (the same on fifteen).
constexpr int ResultSpins = 256;
// A file read for longer than this is on a stalled disk: its thread is not counted on to run
// the jobs waiting, and another one runs them, up to this many more.
constexpr auto StallTime = std::chrono::milliseconds(100);
constexpr int StallThreads = 16;

struct Finding {
    std::shared_ptr<const PictureList> list;
    PictureTarget keep;
    std::shared_ptr<std::atomic<bool>> stopPlain;
};

// keeps says whether the pixels are kept where the load's rule allows, or never.
PictureResult FindOne(const Finding &finding, int entry, bool keeps, ReadBuffer &buffer,
                      MemoryAccount *account)
{
    PictureResult result;
    result.entry = entry;
    const PicturePath path = finding.list->PathOf(entry);
    if (path.listedRegular) {
        const std::atomic<bool> &stopPlain = *finding.stopPlain;
        // A plain bitmap's pixels wait for its cell to be placed, but for those its header's
        // read holds whole: they are read once it is on the screens read ahead.
        const auto keep = [&](const PictureRead &found) {
            if (!keeps || (found.plain && (found.identity.size > PictureHeadBytes || stopPlain)))
                return QImage();
            return finding.keep(found);
        };
        result.read = ReadPicture(path, buffer, keep, &stopPlain, account);
    }
    result.outcome =
        result.read.Readable() ? PictureResult::Outcome::Found : PictureResult::Outcome::Unreadable;
    result.kept = !result.read.pixels.isNull();
    return result;
}

PictureResult Read(PictureJob &job, ReadBuffer &buffer, const std::atomic<bool> &cancelled,
                   MemoryAccount *account)
{
    PictureResult result;
    result.entry = job.entry;
    result.kind = job.kind;
    result.kept = !job.target.isNull();
    bool same = true;
    // The file must be the one the load read, unchanged, and give the same picture.
    const auto into = [&](const PictureRead &found) {
        const PictureRead &before = job.found;
        same = found.identity == before.identity && found.size == before.size
               && found.format == before.format;
        if (!same)
            return QImage();
        if (result.kept)
            return std::exchange(job.target, QImage());
        return QImage(job.size,
                      job.size == found.size ? found.format : QImage::Format_ARGB32_Premultiplied);
    };
    result.read = ReadPicture(job.list->PathOf(job.entry), buffer, into, &cancelled, account);
    using Outcome = PictureResult::Outcome;
    result.outcome = !result.read.pixels.isNull()       ? Outcome::Pixels
                     : !same || !result.read.Readable() ? Outcome::Changed
                                                        : Outcome::NotRead;
    return result;
}

PictureResult Scale(PictureJob &job)
{
    PictureScaler::Scale(job.found.pixels, job.target);
    PictureResult result;
    result.entry = job.entry;
    result.kind = job.kind;
    result.outcome = PictureResult::Outcome::Pixels;
    result.kept = true;
    result.read = std::move(job.found);
    result.read.pixels = std::move(job.target);
    return result;
}

} // namespace

struct PictureReader::Shared : std::enable_shared_from_this<Shared> {
    std::shared_ptr<MemoryAccount> account;
    int threads = 1; // the reader's own, but those that relieve stalled ones
    std::mutex mutex;
    std::condition_variable work;   // a job, an entry to find, or the end
    std::condition_variable handed; // a result, for the consumer waiting
    std::deque<PictureJob> jobs;
    std::shared_ptr<const Finding> finding;
    int next = 0, end = 0; // the list's entries from next on are not begun
    std::vector<PictureResult> results;
    std::atomic<bool> anyResult = false; // results is not empty: read without the mutex
    // A new generation drops what the one before it hands back.
    quint64 generation = 0;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    std::function<void(const PicturePath &)> beforeRead;
    bool waiting = false; // the consumer waits for a result
    bool told = false;    // the event loop is to tell of results
    // The reader's, to tell of results through the event loop; none once the reader is gone.
    QObject *context = nullptr;
    PictureReader *reader = nullptr;
    bool quit = false;
    // Since when each thread's job has run, none while it waits for one.
    std::deque<std::optional<std::chrono::steady_clock::time_point>> busy;

    void Start(bool finds, int more = 0);
    void Work(size_t thread, bool finds, int more);
    void Relieve();
    void HandBack(PictureResult result, quint64 since);
};

// Under the mutex. The thread starts more threads like itself before it works: a thread
// costs its starter a tenth of a millisecond, which the load's first screen would wait for.
void PictureReader::Shared::Start(bool finds, int more)
{
    busy.emplace_back();
    std::thread([shared = shared_from_this(), thread = busy.size() - 1, finds, more] {
        shared->Work(thread, finds, more);
    }).detach();
}

// Under the mutex: jobs are waiting, and every thread has been held by its file for a while.
void PictureReader::Shared::Relieve()
{
    if (jobs.empty() || busy.size() >= size_t(threads + StallThreads))
        return;
    const auto stalledSince = std::chrono::steady_clock::now() - StallTime;
    for (const auto &since : busy) {
        if (!since || *since > stalledSince)
            return;
    }
    Start(false);
}

void PictureReader::Shared::Work(size_t thread, bool finds, int more)
{
    // Kept from one file to the next: the thread lives as long as the reader.
    ReadBuffer buffer;
    std::unique_lock lock(mutex);
    for (int i = 0; i < more && !quit; ++i) {
        busy.emplace_back();
        const size_t next = busy.size() - 1;
        lock.unlock();
        std::thread([shared = shared_from_this(), next, finds] {
            shared->Work(next, finds, 0);
        }).detach();
        lock.lock();
    }
    for (;;) {
        busy[thread].reset();
        work.wait(lock, [&] { return quit || !jobs.empty() || (finds && next < end); });
        if (quit)
            return;
        busy[thread] = std::chrono::steady_clock::now();
        const quint64 since = generation;
        PictureResult result;
        if (!jobs.empty()) {
            PictureJob job = std::move(jobs.front());
            jobs.pop_front();
            const auto stop = cancelled;
            const auto before = job.kind == PictureJob::Kind::Read ? beforeRead : nullptr;
            lock.unlock();
            if (before)
                before(job.list->PathOf(job.entry));
            result = job.kind == PictureJob::Kind::Scale ? Scale(job)
                                                         : Read(job, buffer, *stop, account.get());
        } else {
            const std::shared_ptr<const Finding> now = finding;
            const int entry = next++;
            lock.unlock();
            result = FindOne(*now, entry, true, buffer, account.get());
        }
        lock.lock();
        HandBack(std::move(result), since);
    }
}

// Under the mutex.
void PictureReader::Shared::HandBack(PictureResult result, quint64 since)
{
    if (since != generation || quit)
        return;
    results.push_back(std::move(result));
    anyResult.store(true, std::memory_order_release);
    if (waiting) {
        handed.notify_one();
    } else if (!told) {
        // Once for all the results that come before the consumer takes them.
        told = true;
        QMetaObject::invokeMethod(
            context, [reader = reader] { reader->Tell(); }, Qt::QueuedConnection);
    }
}

PictureReader::PictureReader(int threads, std::shared_ptr<MemoryAccount> account)
    : m_threads(std::max(1, threads)), m_shared(std::make_shared<Shared>()),
      m_context(std::make_unique<QObject>())
{
    m_shared->account = std::move(account);
    m_shared->context = m_context.get();
    m_shared->reader = this;
    // The consumer's thread is one of them: a thread more would take its core.
    m_shared->threads = std::max(1, m_threads - 1);
    std::lock_guard lock(m_shared->mutex);
    m_shared->Start(m_threads > 1, m_shared->threads - 1);
    // And one that runs jobs only: a consumer that waits for pixels takes no core, and the
    // first screens' pixels need not wait while the list is found. On two cores, paging
    // through 200 screen-sized pictures scaled into their boxes then waits half as long.
    if (m_threads > 1)
        m_shared->Start(false);
}

PictureReader::~PictureReader()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->quit = true;
        m_shared->context = nullptr;
        m_shared->cancelled->store(true);
        if (m_shared->finding)
            m_shared->finding->stopPlain->store(true);
        m_shared->jobs.clear();
        m_shared->finding.reset();
        m_shared->results.clear();
    }
    m_shared->work.notify_all();
}

void PictureReader::Tell()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->told = false;
    }
    if (Arrived)
        Arrived();
}

void PictureReader::Find(std::shared_ptr<const PictureList> list, PictureTarget keep,
                         std::shared_ptr<std::atomic<bool>> stopPlain)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->next = list->first;
        m_shared->end = list->first + int(list->names.Size());
        m_shared->finding = std::make_shared<const Finding>(
            Finding{std::move(list), std::move(keep), std::move(stopPlain)});
    }
    m_shared->work.notify_all();
}

bool PictureReader::Claim(int entry)
{
    std::lock_guard lock(m_shared->mutex);
    if (entry < m_shared->next || entry >= m_shared->end)
        return false;
    // Entries passed over are not wanted any more.
    m_shared->next = entry + 1;
    return true;
}

int PictureReader::ClaimNext()
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->next < m_shared->end ? m_shared->next++ : -1;
}

PictureResult PictureReader::FindHere(int entry)
{
    std::shared_ptr<const Finding> finding;
    {
        std::lock_guard lock(m_shared->mutex);
        finding = m_shared->finding;
    }
    // This thread makes the cells: it keeps no pixels, which a paint reads on all cores.
    return FindOne(*finding, entry, false, m_buffer, m_shared->account.get());
}

void PictureReader::StopFinding()
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->next = m_shared->end;
}

void PictureReader::Submit(PictureJob job)
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->jobs.push_back(std::move(job));
        m_shared->Relieve();
    }
    m_shared->work.notify_one();
}

void PictureReader::Hurry(const std::vector<int> &entries)
{
    std::lock_guard lock(m_shared->mutex);
    std::deque<PictureJob> &jobs = m_shared->jobs;
    std::stable_partition(jobs.begin(), jobs.end(), [&entries](const PictureJob &job) {
        return std::find(entries.begin(), entries.end(), job.entry) != entries.end();
    });
    m_shared->Relieve();
}

std::vector<PictureResult> PictureReader::Results()
{
    std::vector<PictureResult> results;
    // Asked for every cell a load makes: most often there is none, and no lock is needed.
    if (!m_shared->anyResult.load(std::memory_order_acquire))
        return results;
    std::lock_guard lock(m_shared->mutex);
    results.swap(m_shared->results);
    m_shared->anyResult.store(false, std::memory_order_relaxed);
    return results;
}

bool PictureReader::WaitForResults(std::chrono::steady_clock::time_point deadline)
{
    for (int spin = 0; spin < ResultSpins; ++spin) {
        if (m_shared->anyResult.load(std::memory_order_acquire))
            return true;
        std::this_thread::yield();
    }
    std::unique_lock lock(m_shared->mutex);
    const auto any = [this] { return !m_shared->results.empty(); };
    m_shared->waiting = true;
    bool handed = true;
    if (deadline == std::chrono::steady_clock::time_point::max())
        m_shared->handed.wait(lock, any);
    else
        handed = m_shared->handed.wait_until(lock, deadline, any);
    m_shared->waiting = false;
    return handed;
}

void PictureReader::Cancel()
{
    std::lock_guard lock(m_shared->mutex);
    ++m_shared->generation;
    m_shared->cancelled->store(true);
    m_shared->cancelled = std::make_shared<std::atomic<bool>>(false);
    if (m_shared->finding)
        m_shared->finding->stopPlain->store(true);
    m_shared->finding.reset();
    m_shared->next = m_shared->end = 0;
    m_shared->jobs.clear();
    m_shared->results.clear();
    m_shared->anyResult = false;
}

void PictureReader::SetBeforeRead(std::function<void(const PicturePath &path)> beforeRead)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->beforeRead = std::move(beforeRead);
}
