#include "platform/pictures/PictureStore.h"

#include <algorithm>
#include <atomic>

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThreadPool>

#include "platform/pictures/PictureArena.h"
#include "platform/pictures/PictureScaler.h"

struct PictureStore::Job {
    int index;
    QByteArray path;
    PictureRead before; // what the load found, but for the pixels
    QImage target;      // given up to the reader, which gives it back filled
    bool kept;          // in the store's memory, else passing
    QRunnable *task = nullptr;
    // Under the shared mutex:
    bool started = false;
    bool done = false;
    bool late = false; // its paint stopped waiting: it arrives through the event loop
};

// What the store shares with its reads, which may outlive it.
struct PictureStore::Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool alive = true;
};

PictureStore::PictureStore(std::shared_ptr<PictureArena> memory, QThreadPool &pool,
                           std::shared_ptr<MemoryAccount> account)
    : m_arena(std::move(memory)), m_pool(pool), m_account(std::move(account)),
      m_shared(std::make_shared<Shared>()), m_context(std::make_unique<QObject>())
{
}

PictureStore::~PictureStore()
{
    // Reads not begun are taken back; those under way end on their own, and tell no one.
    std::lock_guard lock(m_shared->mutex);
    m_shared->alive = false;
    for (const std::shared_ptr<Job> &job : m_reading) {
        if (!job->started)
            m_pool.tryTake(job->task) ? delete job->task : void();
    }
}

QSize PictureStore::KeptSize(const PictureRead &read) const
{
    return FittedSize(read.size, m_box);
}

QImage::Format PictureStore::KeptFormat(const PictureRead &read) const
{
    return KeptSize(read) == read.size ? read.format : QImage::Format_ARGB32_Premultiplied;
}

PictureTarget PictureStore::Target() const
{
    return [arena = m_arena, box = m_box](const PictureRead &found) {
        const QSize size = FittedSize(found.size, box);
        return !arena               ? QImage()
               : size == found.size ? arena->NewPicture(size, found.format)
                                    : arena->NewPicture(size, QImage::Format_ARGB32_Premultiplied);
    };
}

qint64 PictureStore::Bytes() const
{
    return m_arena ? m_arena->Used() : 0;
}

int PictureStore::Add(const QByteArray &path, PictureRead read, bool coming)
{
    const int index = int(m_entries.size());
    Entry &entry = m_entries.emplace_back();
    entry.path = path;
    if (!read.Readable())
        entry.state = PictureState::Unreadable;
    else if (coming)
        entry.state = PictureState::SizeKnown;
    else
        entry.state = read.pixels.isNull() ? PictureState::LeftInFile : PictureState::InMemory;
    entry.read = std::move(read);
    // Never painted: the first to go, the latest of them before the earlier ones.
    if (IsInMemory(entry))
        Queue(index, true);
    return index;
}

void PictureStore::Give(int index, QImage pixels)
{
    Entry &entry = m_entries[index];
    if (entry.state != PictureState::SizeKnown)
        return;
    entry.read.pixels = std::move(pixels);
    entry.state = entry.read.pixels.isNull() ? PictureState::LeftInFile : PictureState::InMemory;
    if (IsInMemory(entry))
        Queue(index, true);
}

QSize PictureStore::Size(int index) const
{
    return m_entries[index].read.size;
}

void PictureStore::Queue(int index, bool first)
{
    Entry &entry = m_entries[index];
    entry.place = m_droppable.insert(first ? m_droppable.begin() : m_droppable.end(), index);
    entry.queued = true;
}

void PictureStore::Unqueue(Entry &entry)
{
    if (entry.queued)
        m_droppable.erase(entry.place);
    entry.queued = false;
}

void PictureStore::Keep(int index)
{
    Entry &entry = m_entries[index];
    if (entry.state != PictureState::InMemory)
        return;
    entry.state = PictureState::Kept;
    Unqueue(entry);
}

void PictureStore::Want(int index)
{
    // The first picture wanted after a batch was read begins the next paint's batch.
    if (m_fetched) {
        m_fetched = false;
        ++m_batch;
        m_passing.clear();
    }
    Entry &entry = m_entries[index];
    if (entry.batch == m_batch || Blank(entry) || entry.state == PictureState::Reading)
        return;
    entry.batch = m_batch;
    m_wanted.push_back(index);
}

QImage PictureStore::Pixels(int index)
{
    Entry &entry = m_entries[index];
    if (const auto arrived = m_arrived.find(index); arrived != m_arrived.end()) {
        QImage pixels = std::move(arrived->second);
        m_arrived.erase(arrived);
        return pixels;
    }
    // Painted without being wanted first, or once more after its batch was read: a batch of
    // its own.
    if (entry.batch != m_batch
        || (m_fetched && entry.state == PictureState::LeftInFile && !m_passing.count(index)))
        Want(index);
    if (!m_wanted.empty())
        Fetch();
    if (IsInMemory(entry))
        return entry.read.pixels;
    const auto passing = m_passing.find(index);
    if (passing == m_passing.end())
        return {};
    QImage pixels = std::move(passing->second);
    m_passing.erase(passing);
    return pixels;
}

QImage PictureStore::InMemory(int index) const
{
    const Entry &entry = m_entries[index];
    return IsInMemory(entry) ? entry.read.pixels : QImage();
}

bool PictureStore::DropOne()
{
    if (m_droppable.empty())
        return false;
    Entry &entry = m_entries[m_droppable.front()];
    // What is left is being painted now.
    if (entry.batch == m_batch)
        return false;
    Unqueue(entry);
    entry.read.pixels = QImage();
    entry.state = PictureState::LeftInFile;
    return true;
}

QImage PictureStore::Room(const PictureRead &read)
{
    if (!m_arena)
        return {};
    for (;;) {
        if (QImage picture = m_arena->NewPicture(KeptSize(read), KeptFormat(read));
            !picture.isNull())
            return picture;
        if (!DropOne())
            return {};
    }
}

void PictureStore::Fetch()
{
    std::vector<std::shared_ptr<Job>> jobs;
    // The pictures painted now go to the back of the queue before any room is made.
    for (const int index : m_wanted) {
        Entry &entry = m_entries[index];
        if (IsInMemory(entry) && entry.queued)
            m_droppable.splice(m_droppable.end(), m_droppable, entry.place);
    }
    for (const int index : m_wanted) {
        Entry &entry = m_entries[index];
        if (entry.state != PictureState::LeftInFile)
            continue;
        QImage target = Room(entry.read);
        const bool kept = !target.isNull();
        if (!kept)
            target = QImage(KeptSize(entry.read), KeptFormat(entry.read));
        auto job = std::make_shared<Job>();
        job->index = index;
        job->path = entry.path;
        job->before = entry.read;
        job->target = std::move(target);
        job->kept = kept;
        // LeftInFile -> Reading, until the read ends.
        entry.state = PictureState::Reading;
        jobs.push_back(job);
    }
    m_wanted.clear();
    m_fetched = true;
    for (const std::shared_ptr<Job> &job : jobs)
        Start(job);
    // A paint waits for its reads a frame or so; the rest arrive when they are read.
    {
        std::unique_lock lock(m_shared->mutex);
        const auto allDone = [&] {
            return std::all_of(jobs.begin(), jobs.end(), [](const auto &job) { return job->done; });
        };
        if (m_wait == std::chrono::milliseconds::max())
            m_shared->done.wait(lock, allDone);
        else
            m_shared->done.wait_for(lock, m_wait, allDone);
        for (const std::shared_ptr<Job> &job : jobs)
            job->late = !job->done;
    }
    for (const std::shared_ptr<Job> &job : jobs) {
        if (job->late)
            m_reading.push_back(job);
        else
            Finish(*job);
    }
}

void PictureStore::Start(const std::shared_ptr<Job> &job)
{
    job->task = QRunnable::create([job, shared = m_shared, account = m_account,
                                   beforeRead = BeforeRead, context = m_context.get(), this] {
        {
            std::lock_guard lock(shared->mutex);
            if (!shared->alive)
                return;
            job->started = true;
        }
        if (beforeRead)
            beforeRead(job->path);
        // Kept from one read to the next by each of the pool's threads.
        thread_local ReadBuffer buffer;
        const PictureRead &before = job->before;
        // The file must be the one the load read, unchanged, and give the same picture.
        QImage pixels = ReadPicture(
                            job->path, buffer,
                            [&](const PictureRead &found) {
                                return found.identity == before.identity
                                               && found.size == before.size
                                               && found.format == before.format
                                           ? std::exchange(job->target, QImage())
                                           : QImage();
                            },
                            nullptr, account.get())
                            .pixels;
        std::lock_guard lock(shared->mutex);
        job->target = std::move(pixels);
        job->done = true;
        shared->done.notify_all();
        if (job->late && shared->alive)
            QMetaObject::invokeMethod(context, [this, job] {
                std::erase(m_reading, job);
                Finish(*job);
                if (Arrived)
                    Arrived(job->index);
            });
    });
    m_pool.start(job->task);
}

void PictureStore::Finish(Job &job)
{
    // Reading -> Changed, InMemory or LeftInFile.
    Entry &entry = m_entries[job.index];
    if (job.target.isNull()) {
        entry.state = PictureState::Changed;
    } else if (job.kept) {
        entry.read.pixels = std::move(job.target);
        entry.state = PictureState::InMemory;
        Queue(job.index, false);
    } else {
        entry.state = PictureState::LeftInFile;
        (job.late ? m_arrived : m_passing)[job.index] = std::move(job.target);
    }
}
