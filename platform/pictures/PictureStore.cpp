/*
 * Keeps the table of picture entries and hands out the jobs that fill them. Append adds entries,
 * Apply takes results back, and BeginPaint, Paint and Pixels serve one paint in that order, with
 * ReadAhead and ReadNear reading pictures outside it. A job leaves with its entry set to Reading,
 * and its result is taken only while that state lasts. Copies that may leave memory form a doubly
 * linked list through the entries, which Room drops from the front, while m_paint numbers the
 * paints and shields what the current one shows.
 */
#include "platform/pictures/PictureStore.h"

#include <algorithm>

#include "platform/pictures/PictureArena.h"
#include "platform/pictures/PictureScaler.h"

PictureStore::PictureStore(std::shared_ptr<PictureArena> arena) : m_arena(std::move(arena)) {}

PictureStore::~PictureStore() = default;

int PictureStore::Append(int count)
{
    const int first = Count();
    m_entries.resize(m_entries.size() + size_t(count));
    return first;
}

QImage PictureStore::InMemory(int entry) const
{
    const Entry &e = m_entries[size_t(entry)];
    const bool held = e.state == PictureState::InMemory || e.state == PictureState::Kept
                      || e.state == PictureState::Passing;
    return held ? e.found.pixels : QImage();
}

qint64 PictureStore::Bytes() const
{
    return m_arena ? m_arena->Used() : 0;
}

// A result is taken only in the state its job expects, Listed for a Find and Reading for the
// others; one that finds its entry in another state is discarded and gives false.
bool PictureStore::Apply(PictureResult result, bool keep)
{
    Entry &e = At(result.entry);
    using Outcome = PictureResult::Outcome;
    if (result.kind == PictureJob::Kind::Find) {
        if (e.state != PictureState::Listed)
            return false;
        if (result.outcome == Outcome::Unreadable) {
            e.state = PictureState::Unreadable;
            return true;
        }
        e.found = std::move(result.read);
        e.state = e.found.pixels.isNull() ? PictureState::InFile : PictureState::InMemory;
        // Never painted: among the first to leave memory, the last found before the others.
        if (e.state == PictureState::InMemory)
            Link(result.entry, true);
    } else {
        if (e.state != PictureState::Reading)
            return false;
        if (result.outcome == Outcome::Pixels) {
            e.found.pixels = std::move(result.read.pixels);
            e.state = result.kept ? PictureState::InMemory : PictureState::Passing;
            if (result.kept)
                Link(result.entry, false);
            else
                m_passing.push_back(result.entry);
        } else {
            e.state =
                result.outcome == Outcome::Changed ? PictureState::Changed : PictureState::InFile;
        }
    }
    // Keep acts on InMemory alone, so this has no effect on a Passing copy or on an entry without
    // pixels.
    if (keep)
        Keep(result.entry);
    return true;
}

void PictureStore::Keep(int entry)
{
    Entry &e = At(entry);
    if (e.state != PictureState::InMemory)
        return;
    Unlink(entry);
    e.state = PictureState::Kept;
}

void PictureStore::BeginPaint()
{
    ++m_paint;
    // A copy last painted in paint 5 outlasts the BeginPaint of 6 (5 + 1 >= 6) and goes at that of
    // 7. Pixels leaves its entry in m_passing, so one no longer Passing is merely taken off the
    // list here.
    std::erase_if(m_passing, [this](int entry) {
        Entry &e = At(entry);
        if (e.state != PictureState::Passing)
            return true;
        // One paint more for a copy that arrived after its own paint: the repaint it asks for.
        if (e.paint + 1 >= m_paint)
            return false;
        e.found.pixels = QImage();
        e.state = PictureState::InFile;
        return true;
    });
}

std::vector<PictureJob> PictureStore::Paint(const std::vector<std::pair<int, QSize>> &painted)
{
    // What the paint shows goes to the back of the queue before any room is made.
    for (const auto &[entry, size] : painted) {
        Entry &e = At(entry);
        // Room refuses to drop an entry with this number, so each must carry it before the first
        // Fit, or making room for one picture could drop another of the same paint.
        e.paint = m_paint;
        if (e.state == PictureState::InMemory) {
            Unlink(entry);
            Link(entry, false);
        }
    }
    std::vector<PictureJob> jobs;
    for (const auto &[entry, size] : painted) {
        if (std::optional<PictureJob> job = Fit(entry, size))
            jobs.push_back(std::move(*job));
    }
    return jobs;
}

std::optional<PictureJob> PictureStore::Fit(int entry, QSize painted)
{
    Entry &e = At(entry);
    const QSize need = KeptSize(e.found.size, painted);
    if (e.state == PictureState::InMemory || e.state == PictureState::Kept) {
        const QSize have = e.found.pixels.size();
        if (have == need)
            return std::nullopt;
        if (have.width() > need.width() || have.height() > need.height()) {
            // The larger copy is still held while this is allocated, and Room cannot drop it,
            // since it is painted now.
            QImage target = Room(need, QImage::Format_ARGB32_Premultiplied);
            // Without room for a smaller copy, the one there is is painted.
            if (target.isNull())
                return std::nullopt;
            Unlink(entry);
            e.state = PictureState::Reading;
            PictureJob job = Job(entry, PictureJob::Kind::Scale, std::move(target), need);
            // The source pixels travel with the job and the entry lets go of them, as Reading
            // holds none.
            job.found.pixels = std::exchange(e.found.pixels, QImage());
            return job;
        }
        // A copy smaller than it is painted would be stretched: the file is read again.
        Drop(entry);
    }
    if (e.state != PictureState::InFile)
        return std::nullopt;
    // An outgrown copy dropped above comes here too. A null target still gives a job, unlike in
    // ReadNear.
    QImage target = Room(need, KeptFormat(e.found.size, e.found.format, need));
    e.state = PictureState::Reading;
    return Job(entry, PictureJob::Kind::Read, std::move(target), need);
}

std::optional<PictureJob> PictureStore::ReadAhead(int entry, QSize kept, qint64 leave)
{
    Entry &e = At(entry);
    if (e.state != PictureState::InFile || !m_arena)
        return std::nullopt;
    // Asks the arena directly, not through Room, so reading ahead pushes no other copy out.
    QImage target =
        m_arena->NewPicture(kept, KeptFormat(e.found.size, e.found.format, kept), leave);
    if (target.isNull())
        return std::nullopt;
    e.state = PictureState::Reading;
    return Job(entry, PictureJob::Kind::Read, std::move(target), kept);
}

std::optional<PictureJob> PictureStore::ReadNear(int entry, QSize painted)
{
    Entry &e = At(entry);
    if (e.state != PictureState::InFile)
        return std::nullopt;
    const QSize need = KeptSize(e.found.size, painted);
    QImage target = Room(need, KeptFormat(e.found.size, e.found.format, need));
    if (target.isNull())
        return std::nullopt;
    e.state = PictureState::Reading;
    return Job(entry, PictureJob::Kind::Read, std::move(target), need);
}

QImage PictureStore::Pixels(int entry)
{
    Entry &e = At(entry);
    if (e.state != PictureState::Passing)
        return InMemory(entry);
    e.state = PictureState::InFile;
    return std::exchange(e.found.pixels, QImage());
}

PictureJob PictureStore::Job(int entry, PictureJob::Kind kind, QImage target, QSize size)
{
    PictureJob job;
    job.kind = kind;
    job.entry = entry;
    // A copy, not a reference: Append may move the table while the job is out.
    job.found = At(entry).found;
    job.target = std::move(target);
    job.size = size;
    return job;
}

QImage PictureStore::Room(QSize size, QImage::Format format)
{
    if (!m_arena)
        return {};
    // Each turn drops one copy from the front, so the loop ends at the latest with an empty list.
    // Copies dropped on the way stay dropped even when the request fails.
    for (;;) {
        if (QImage picture = m_arena->NewPicture(size, format); !picture.isNull())
            return picture;
        // What is left to drop is painted now.
        if (m_first < 0 || At(m_first).paint == m_paint)
            return {};
        Drop(m_first);
    }
}

void PictureStore::Drop(int entry)
{
    Entry &e = At(entry);
    // Does nothing for a Kept copy, which Keep has already taken off the list.
    Unlink(entry);
    e.found.pixels = QImage();
    e.state = PictureState::InFile;
}

void PictureStore::Link(int entry, bool first)
{
    Entry &e = At(entry);
    // With 3 and 7 in the list, linking 5 last sets its older to 7, then 7's newer and m_last to
    // 5. In an empty list both neighbours are -1 and the entry becomes m_first and m_last. The
    // entry must not be linked already.
    e.older = first ? -1 : m_last;
    e.newer = first ? m_first : -1;
    (e.older >= 0 ? At(e.older).newer : m_first) = entry;
    (e.newer >= 0 ? At(e.newer).older : m_last) = entry;
}

void PictureStore::Unlink(int entry)
{
    Entry &e = At(entry);
    // The only entry in the list also has no neighbours; being m_first tells it from one that is
    // not linked.
    if (e.older < 0 && e.newer < 0 && m_first != entry)
        return;
    (e.older >= 0 ? At(e.older).newer : m_first) = e.newer;
    (e.newer >= 0 ? At(e.newer).older : m_last) = e.older;
    e.older = e.newer = -1;
}
