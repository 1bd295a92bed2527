#include "platform/pictures/GalleryPictures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include <QFile>

#include "platform/files/FolderHandle.h"
#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureArena.h"
#include "platform/pictures/PictureLog.h"
#include "platform/pictures/PictureReader.h"
#include "platform/pictures/PictureScaler.h"
#include "platform/pictures/PictureStore.h"

namespace {

// A load reads pixels ahead for the screens a user meets first; the rest wait for a paint.
constexpr int ScreensReadAhead = 4;
constexpr qint64 MiB = 1024 * 1024;
// How long a paint waits for the files it reads: about a frame or three.
constexpr std::chrono::milliseconds PaintWait(50);
// How long the end of a load waits for its first screen's pictures: a local disk reads them
// well within it, a stalled one holds the window no longer.
constexpr std::chrono::seconds FirstScreenWait(1);

// What a load leaves free of the budget for reading: a quarter.
qint64 ReadingRoom(const std::shared_ptr<PictureArena> &arena)
{
    return arena ? arena->Capacity() / 4 : 0;
}

// The size a load keeps a picture at: the size its cell paints it at.
QSize LoadedSize(QSize picture, const GalleryPictures::LoadSettings &load)
{
    if (!load.box)
        return picture;
    return KeptSize(picture, DeviceSize(FittedSize(picture, *load.box), load.pixelRatio));
}

std::chrono::steady_clock::time_point After(std::chrono::milliseconds wait)
{
    return std::chrono::steady_clock::now() + wait;
}

} // namespace

qint64 ConfiguredPictureBudget()
{
    bool ok = false;
    const qint64 mebibytes = qEnvironmentVariable("VISTARO_PICTURE_BUDGET_MB").toLongLong(&ok);
    const qint64 physical = qint64(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
    if (!ok || mebibytes < 0 || mebibytes > (qint64(1) << 40))
        return physical > 0 ? std::min(256 * MiB, physical / 8) : 256 * MiB;
    // More than the machine holds would be mapped, or refused, for nothing.
    qint64 bytes = mebibytes * MiB;
    qint64 most = physical > 0 ? physical : bytes;
    if (struct rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        most = std::min<qint64>(most, qint64(limit.rlim_cur / 2));
    if (bytes > most) {
        // Said once, however many windows ask.
        static std::once_flag told;
        std::call_once(told, [&] {
            qCInfo(lcPictures,
                   "a budget of %lld MiB for pictures is more than this machine can hold: cut to "
                   "%lld MiB",
                   mebibytes, most / MiB);
        });
        bytes = most;
    }
    return bytes;
}

GalleryPictures::GalleryPictures() = default;

GalleryPictures::~GalleryPictures() = default;

void GalleryPictures::Prepare(int threads, qint64 budget)
{
    if (!m_store) {
        // Memory that held the last load's pictures costs no page faults and no clearing by
        // the system when it holds the next one's.
        if (!m_arena || m_arena->Capacity() != budget) {
            m_reader.reset();
            m_account.reset();
            m_arena = PictureArena::Create(budget);
        }
        if (!m_account)
            m_account = std::make_shared<MemoryAccount>(m_arena);
        m_store = std::make_unique<PictureStore>(m_arena);
    }
    // One count for the load and for the paints after it: the reader's threads and this one.
    if (!m_reader || m_reader->Threads() != std::max(1, threads)) {
        m_reader = std::make_unique<PictureReader>(threads, m_account);
        m_reader->Arrived = [this] { Receive(false); };
        m_reader->SetBeforeRead(m_beforeRead);
    }
}

int GalleryPictures::BeginLoad(const QString &folder, ListedFiles files,
                               const LoadSettings &settings)
{
    Prepare(settings.threads, settings.budget);
    auto list = std::make_shared<PictureList>();
    list->folder = std::make_shared<const FolderHandle>(QFile::encodeName(folder));
    list->names = std::move(files.names);
    list->openable = std::move(files.openable);
    list->first = m_store->Append(int(list->names.Size()));
    m_lists.push_back(list);

    m_loading = true;
    m_load = settings;
    m_firstScreen = m_firstScreenEnd = list->first;
    m_firstScreenPlaced = m_firstScreenRead = false;
    m_stopPlain = std::make_shared<std::atomic<bool>>(false);
    // Kept as found while the load's room allows; on any of the reader's threads.
    const auto keep = [arena = m_arena, leave = ReadingRoom(m_arena),
                       load = m_load](const PictureRead &found) {
        if (!arena)
            return QImage();
        const QSize kept = LoadedSize(found.size, load);
        return arena->NewPicture(kept, KeptFormat(found.size, found.format, kept), leave);
    };
    m_reader->Find(list, keep, m_stopPlain);
    return list->first;
}

bool GalleryPictures::Ready(int entry)
{
    Receive(false);
    return m_store->State(entry) != PictureState::Listed;
}

bool GalleryPictures::Found(int entry)
{
    Receive(false);
    while (m_store->State(entry) == PictureState::Listed) {
        // When the reading threads are behind, this one reads the file rather than wait; while
        // one of them reads it, this one reads the next that none has begun.
        if (m_reader->Claim(entry)) {
            m_store->Apply(m_reader->FindHere(entry), false);
            break;
        }
        if (const int next = m_reader->ClaimNext(); next >= 0)
            m_store->Apply(m_reader->FindHere(next), false);
        else
            m_reader->WaitForResults(std::chrono::steady_clock::time_point::max());
        Receive(false);
    }
    return m_store->State(entry) != PictureState::Unreadable;
}

void GalleryPictures::Placed(int entry, int top)
{
    if (top < m_screenHeight)
        m_firstScreenEnd = entry + 1;
    else
        m_firstScreenPlaced = true;
    // Pixels are read ahead for the first screens only; further down, the paint reads them.
    if (top >= ScreensReadAhead * m_screenHeight) {
        m_stopPlain->store(true);
        return;
    }
    if (std::optional<PictureJob> job = m_store->ReadAhead(
            entry, LoadedSize(m_store->Found(entry).size, m_load), ReadingRoom(m_arena)))
        Submit(std::move(*job));
}

void GalleryPictures::ReadFirstScreen()
{
    if (!m_loading || m_firstScreenRead)
        return;
    m_firstScreenRead = true;
    Receive(false);
    // Those the load had no room for are read now, room made for them.
    std::vector<std::pair<int, QSize>> firstScreen;
    std::vector<int> entries;
    for (int entry = m_firstScreen; entry < m_firstScreenEnd; ++entry) {
        firstScreen.emplace_back(entry, LoadedSize(m_store->Found(entry).size, m_load));
        entries.push_back(entry);
    }
    m_store->BeginPaint();
    for (PictureJob &job : m_store->Paint(firstScreen))
        Submit(std::move(job));
    WaitFor(entries, After(FirstScreenWait));
    // Those that come later are kept as they come.
    for (const int entry : entries)
        m_store->Keep(entry);
}

void GalleryPictures::EndLoad()
{
    if (!m_loading)
        return;
    m_reader->StopFinding();
    ReadFirstScreen();
    m_loading = false;
}

void GalleryPictures::Clear(bool memory)
{
    if (m_reader)
        m_reader->Cancel();
    m_store.reset();
    m_lists.clear();
    m_wanted.clear();
    m_fetched = true;
    m_loading = false;
    m_firstScreen = m_firstScreenEnd = 0;
    m_firstScreenPlaced = m_firstScreenRead = false;
    if (memory) {
        m_reader.reset();
        m_account.reset();
        m_arena.reset();
    }
}

PictureState GalleryPictures::State(int entry) const
{
    return m_store && entry < m_store->Count() ? m_store->State(entry) : PictureState::Listed;
}

QByteArray GalleryPictures::Name(int entry) const
{
    const PictureList &list = *ListOf(entry);
    return list.names.At(size_t(entry - list.first));
}

QSize GalleryPictures::Size(int entry) const
{
    return m_store->Found(entry).size;
}

const std::shared_ptr<const PictureList> &GalleryPictures::ListOf(int entry) const
{
    const auto list = std::find_if(m_lists.rbegin(), m_lists.rend(),
                                   [entry](const auto &l) { return l->first <= entry; });
    return *list;
}

void GalleryPictures::Submit(PictureJob job)
{
    job.list = ListOf(job.entry);
    m_reader->Submit(std::move(job));
}

void GalleryPictures::Receive(bool painting)
{
    if (!m_reader || !m_store)
        return;
    for (PictureResult &result : m_reader->Results()) {
        const int entry = result.entry;
        const bool changed = m_store->Apply(std::move(result), FirstScreen(entry));
        // A picture that comes after its paint is painted at its place; during a load, the
        // gallery is painted when it ends, and a place marked now would be painted with the
        // status panel, again and again.
        if (changed && !m_loading && !(painting && m_store->PaintedNow(entry)) && Arrived)
            Arrived(entry);
    }
}

void GalleryPictures::WaitFor(const std::vector<int> &entries,
                              std::chrono::steady_clock::time_point deadline)
{
    const auto reading = [&] {
        return std::any_of(entries.begin(), entries.end(), [this](int entry) {
            return m_store->State(entry) == PictureState::Reading;
        });
    };
    Receive(true);
    while (reading() && m_reader->WaitForResults(deadline))
        Receive(true);
}

void GalleryPictures::Want(int entry, QSize painted)
{
    if (m_loading)
        return;
    // The first picture wanted after a paint read its pictures begins the next paint.
    if (m_fetched) {
        m_fetched = false;
        m_store->BeginPaint();
    }
    m_wanted.emplace_back(entry, painted);
}

void GalleryPictures::Fetch()
{
    std::vector<int> entries;
    for (const auto &[entry, size] : m_wanted)
        entries.push_back(entry);
    for (PictureJob &job : m_store->Paint(m_wanted))
        Submit(std::move(job));
    // Before what was read ahead of them, or for another screen.
    m_reader->Hurry(entries);
    m_wanted.clear();
    m_fetched = true;
    // A paint waits for its reads a frame or so; the rest arrive when they are read.
    WaitFor(entries, After(PaintWait));
}

void GalleryPictures::ReadAhead(int entry, QSize painted)
{
    if (m_loading)
        return;
    if (std::optional<PictureJob> job = m_store->ReadNear(entry, painted))
        Submit(std::move(*job));
}

QImage GalleryPictures::Pixels(int entry, QSize painted)
{
    if (m_loading)
        return m_store->InMemory(entry);
    // Painted without being wanted first: a paint of its own.
    if (m_wanted.empty() && !m_store->PaintedNow(entry))
        Want(entry, painted);
    if (!m_wanted.empty())
        Fetch();
    return m_store->Pixels(entry);
}

bool GalleryPictures::Pending(int entry) const
{
    const PictureState state = State(entry);
    if (!m_loading)
        return state == PictureState::Reading;
    return state != PictureState::InMemory && state != PictureState::Kept
           && state != PictureState::Passing && state != PictureState::Unreadable
           && state != PictureState::Changed;
}

void GalleryPictures::SetBeforeRead(std::function<void(const PicturePath &path)> beforeRead)
{
    m_beforeRead = std::move(beforeRead);
    if (m_reader)
        m_reader->SetBeforeRead(m_beforeRead);
}

qint64 GalleryPictures::Bytes() const
{
    return m_arena ? m_arena->Used() : 0;
}
