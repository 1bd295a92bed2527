#include "platform/pictures/PictureStore.h"

#include <algorithm>
#include <atomic>

#include <QThreadPool>

#include "platform/pictures/PictureArena.h"
#include "platform/pictures/PictureScale.h"
#include "platform/pictures/TaskGroup.h"

struct PictureStore::Job {
    int index;
    QImage target; // given up to the reader, which gives it back filled
    bool kept;     // in the store's memory, else passing
};

PictureStore::PictureStore(std::shared_ptr<PictureArena> memory, QThreadPool &pool,
                           MemoryAccount *account)
    : m_arena(std::move(memory)), m_pool(pool), m_account(account)
{
}

QSize PictureStore::KeptSize(const PictureRead &read) const
{
    return FittedSize(read.size, m_box);
}

QImage::Format PictureStore::KeptFormat(const PictureRead &read) const
{
    return KeptSize(read) == read.size ? read.format : ScaledFormat(read.format);
}

PictureStore::~PictureStore() = default;

PictureTarget PictureStore::Target() const
{
    return [arena = m_arena, box = m_box](const PictureRead &found) {
        const QSize size = FittedSize(found.size, box);
        return !arena               ? QImage()
               : size == found.size ? arena->NewPicture(size, found.format)
                                    : arena->NewPicture(size, ScaledFormat(found.format));
    };
}

qint64 PictureStore::Bytes() const
{
    return m_arena ? m_arena->Used() : 0;
}

int PictureStore::Add(const QString &path, PictureRead read, bool coming)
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
    if (entry.batch == m_batch || Blank(entry))
        return;
    entry.batch = m_batch;
    m_wanted.push_back(index);
}

QImage PictureStore::Pixels(int index)
{
    Entry &entry = m_entries[index];
    // Painted without being wanted first, or once more after its batch was read: a batch of
    // its own.
    if (entry.batch != m_batch
        || (m_fetched && !IsInMemory(entry) && !Blank(entry) && !m_passing.count(index)))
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
    std::vector<Job> jobs;
    // The pictures painted now go to the back of the queue before any room is made.
    for (const int index : m_wanted) {
        Entry &entry = m_entries[index];
        if (IsInMemory(entry) && entry.queued)
            m_droppable.splice(m_droppable.end(), m_droppable, entry.place);
    }
    for (const int index : m_wanted) {
        const Entry &entry = m_entries[index];
        if (IsInMemory(entry))
            continue;
        QImage target = Room(entry.read);
        const bool kept = !target.isNull();
        if (!kept)
            target = QImage(KeptSize(entry.read), KeptFormat(entry.read));
        jobs.push_back({index, std::move(target), kept});
    }
    m_wanted.clear();
    ReadAll(jobs);
    for (Job &job : jobs) {
        Entry &entry = m_entries[job.index];
        if (job.target.isNull()) {
            entry.state = PictureState::Changed;
        } else if (job.kept) {
            entry.read.pixels = std::move(job.target);
            entry.state = PictureState::InMemory;
            Queue(job.index, false);
        } else {
            m_passing.emplace(job.index, std::move(job.target));
        }
    }
    m_fetched = true;
}

void PictureStore::ReadAll(std::vector<Job> &jobs)
{
    if (jobs.empty())
        return;
    // The thread that paints reads too.
    const int helpers = std::min<int>(int(jobs.size()) - 1, m_pool.maxThreadCount());
    if (int(m_buffers.size()) < helpers + 1)
        m_buffers.resize(helpers + 1);
    std::atomic<int> next = 0;
    auto work = [&](ReadBuffer &buffer) {
        for (int i; (i = next++) < int(jobs.size());) {
            Job &job = jobs[i];
            const Entry &entry = m_entries[job.index];
            const PictureRead &before = entry.read;
            // The file must be the one the load read, unchanged, and give the same picture.
            job.target = ReadPicture(
                             entry.path, buffer,
                             [&](const PictureRead &found) {
                                 return found.identity == before.identity
                                                && found.size == before.size
                                                && found.format == before.format
                                            ? std::exchange(job.target, QImage())
                                            : QImage();
                             },
                             nullptr, m_account)
                             .pixels;
        }
    };
    TaskGroup helping(m_pool);
    for (int h = 0; h < helpers; ++h)
        helping.Start([&work, this, h] { work(m_buffers[h + 1]); });
    work(m_buffers[0]);
    // Helpers the pool has not begun are not needed any more: this thread did their share.
    helping.Cancel();
}
