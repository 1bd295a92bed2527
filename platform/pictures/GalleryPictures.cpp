#include "platform/pictures/GalleryPictures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureArena.h"
#include "platform/pictures/PictureDecoder.h"
#include "platform/pictures/PictureLog.h"
#include "platform/pictures/PictureStore.h"

namespace {

// A load reads pixels ahead for the screens a user meets first; the rest wait for a paint.
constexpr int ScreensReadAhead = 4;
constexpr qint64 MiB = 1024 * 1024;
// How long a paint waits for the files it reads: about a frame or three.
constexpr std::chrono::milliseconds PaintWait(50);

// What a load leaves free of the budget for reading: a quarter, up to 64 MiB.
qint64 ReadingRoom(qint64 capacity)
{
    return std::min(capacity / 4, 64 * MiB);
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

int GalleryPictures::BeginLoad(std::vector<QByteArray> paths, const LoadSettings &settings)
{
    // One count for the load and for the paints after it: the pool's threads and this one.
    const int threads = std::max(1, settings.threads);
    m_pool.setMaxThreadCount(threads - 1);
    if (!m_store) {
        // Memory that held the last load's pictures costs no page faults and no clearing by
        // the system when it holds the next one's.
        if (!m_arena || m_arena->Capacity() != settings.budget) {
            m_account.reset();
            m_arena = PictureArena::Create(settings.budget);
        }
        if (!m_account)
            m_account = std::make_shared<MemoryAccount>(m_arena);
        m_store = std::make_unique<PictureStore>(m_arena, m_pool, m_account);
        m_store->BeforeRead = m_beforeRead;
        m_store->Arrived = [this](int entry) {
            if (entry < int(m_watchers.size()) && m_watchers[entry])
                m_watchers[entry]();
        };
    }
    m_store->SetBox(settings.box);
    // A picture kept during the load leaves reading its room.
    const auto keep = [arena = m_arena, target = m_store->Target()](const PictureRead &found) {
        if (!arena || arena->Used() > arena->Capacity() - ReadingRoom(arena->Capacity()))
            return QImage();
        return target(found);
    };
    m_first = m_store->Count();
    m_screenHeight = settings.screenHeight;
    m_tops.assign(paths.size(), -1);
    m_decoder =
        std::make_unique<PictureDecoder>(std::move(paths), threads, keep, m_pool, m_account.get());
    return m_first;
}

bool GalleryPictures::Ready(int entry) const
{
    return !m_decoder || m_decoder->Ready(entry - m_first);
}

bool GalleryPictures::Take(int entry)
{
    const int index = entry - m_first;
    // Entries skipped have their places in the store too, so that its index is the entry.
    while (m_store->Count() < entry)
        m_store->Add(QByteArray(), PictureRead());
    PictureRead read = m_decoder->Take(index);
    const bool readable = read.Readable();
    m_store->Add(m_decoder->Path(index), std::move(read), m_decoder->Coming(index));
    return readable;
}

void GalleryPictures::Placed(int entry, int top)
{
    const int index = entry - m_first;
    m_tops[index] = top;
    // The load ends by reading the first screen's pixels: its workers read them on.
    if (top < m_screenHeight)
        m_decoder->Keep(index + 1);
    // Pixels are read ahead for the first screens only; further down, the paint reads them.
    if (top >= ScreensReadAhead * m_screenHeight)
        m_decoder->StopAhead();
}

void GalleryPictures::EndLoad()
{
    if (!m_decoder)
        return;
    for (auto &[index, pixels] : m_decoder->Finish())
        m_store->Give(m_first + index, std::move(pixels));
    m_decoder.reset();
    // The gallery opens on its first screen, and every return to the top shows it again: its
    // pictures stay in memory, also those the workers had no room for when they read them.
    std::vector<int> firstScreen;
    for (int entry = m_first; entry < m_store->Count(); ++entry) {
        if (m_store->State(entry) == PictureState::SizeKnown)
            m_store->Give(entry, QImage());
        if (const int top = m_tops[entry - m_first]; top >= 0 && top < m_screenHeight)
            firstScreen.push_back(entry);
    }
    // Read whole, as part of the load.
    m_store->SetPaintWait(std::chrono::milliseconds::max());
    for (const int entry : firstScreen)
        m_store->Want(entry);
    for (const int entry : firstScreen) {
        m_store->Pixels(entry);
        m_store->Keep(entry);
    }
    // A paint from now on keeps the window responsive on slow storage.
    m_store->SetPaintWait(PaintWait);
}

void GalleryPictures::Clear(bool memory)
{
    m_decoder.reset();
    m_store.reset();
    m_tops.clear();
    m_watchers.clear();
    m_first = 0;
    if (memory) {
        m_account.reset();
        m_arena.reset();
    }
}

PictureState GalleryPictures::State(int entry) const
{
    return m_store && entry < m_store->Count() ? m_store->State(entry) : PictureState::Unread;
}

QSize GalleryPictures::Size(int entry) const
{
    return m_store->Size(entry);
}

void GalleryPictures::Want(int entry)
{
    if (!m_decoder)
        m_store->Want(entry);
}

QImage GalleryPictures::Pixels(int entry)
{
    return m_decoder ? m_store->InMemory(entry) : m_store->Pixels(entry);
}

bool GalleryPictures::Pending(int entry) const
{
    const PictureState state = State(entry);
    return state == PictureState::Reading
           || (m_decoder && state != PictureState::InMemory && state != PictureState::Kept
               && state != PictureState::Unreadable);
}

void GalleryPictures::Watch(int entry, std::function<void()> arrived)
{
    if (entry >= int(m_watchers.size()))
        m_watchers.resize(entry + 1);
    m_watchers[entry] = std::move(arrived);
}

void GalleryPictures::SetBeforeRead(std::function<void(const QByteArray &path)> beforeRead)
{
    m_beforeRead = std::move(beforeRead);
    if (m_store)
        m_store->BeforeRead = m_beforeRead;
}

qint64 GalleryPictures::Bytes() const
{
    return m_store ? m_store->Bytes() : 0;
}
