#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include <QImage>

class PictureArena;

// Allocations no larger than this are made as usual: few of them live at once on each thread.
inline constexpr qint64 SmallAllocation = 256 * 1024;
// The most that one read may allocate beyond the budget: with the program's own memory, well
// within the budget + 100 MiB that the whole process keeps to.
inline constexpr qint64 BeyondBudget = 32 * 1024 * 1024;

// The one account of a gallery's memory for pictures: the arena's capacity. Pictures kept are
// made in the arena, and so is what reading allocates besides (a PNG's picture as Qt's reader
// decodes it when it is kept scaled, the rows a bitmap's decoder needs of its own), for as long
// as the read lasts. A read that finds no room and holds none waits while other reads hold
// some; when none does, it allocates beyond the budget, alone, up to BeyondBudget, so that
// every picture within PictureLimit can still be read. A read that holds some already never
// waits: it goes beyond the budget by what it needs to end. Safe on any thread.
class MemoryAccount
{
public:
    explicit MemoryAccount(std::shared_ptr<PictureArena> arena);

    MemoryAccount(const MemoryAccount &) = delete;
    MemoryAccount &operator=(const MemoryAccount &) = delete;

    // The most bytes one picture may take: beyond it, its reads could not keep to the
    // budget + BeyondBudget. A quarter of the budget, which a load leaves free for reading,
    // or BeyondBudget if that is more.
    qint64 PictureLimit() const;
    // A picture in the budget's room, or a null image when there is none and the caller holds
    // some already (own counts it) or no read holds any. Either way the caller holds one
    // more, until Release.
    QImage NewPicture(QSize size, QImage::Format format, int own);
    // The same for bytes; null when they are to be allocated beyond the budget.
    std::shared_ptr<char> NewBytes(qint64 bytes, int own);
    void Release(int count);

private:
    template <typename Made, typename Make> Made Reserve(const Make &make, int own);

    const std::shared_ptr<PictureArena> m_arena;
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_held = 0; // by reads under way
};

// What one read allocates besides its target, held until the read ends.
class ReadMemory
{
public:
    explicit ReadMemory(MemoryAccount *account) : m_account(account) {}
    ~ReadMemory();

    ReadMemory(const ReadMemory &) = delete;
    ReadMemory &operator=(const ReadMemory &) = delete;

    // Whether a picture of that size and format is within the account's PictureLimit.
    bool MayHold(QSize size, QImage::Format format) const;
    // Null when it is larger than BeyondBudget and the budget has no room for it.
    QImage NewPicture(QSize size, QImage::Format format);
    // Valid until the read ends.
    char *NewBytes(qint64 bytes);

private:
    MemoryAccount *const m_account;
    int m_held = 0;
    std::vector<std::shared_ptr<char>> m_bytes;
};

// The bytes a picture of that size and format takes.
qint64 PictureBytes(QSize size, QImage::Format format);
