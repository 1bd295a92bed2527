// The one account of a gallery's memory for pictures: what a read allocates besides its target
// waits for room in the budget, and no two reads wait on each other.

#include <chrono>
#include <future>

#include <QtTest>

#include "Bitmaps.h"
#include "Sandbox.h"
#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureArena.h"
#include "platform/pictures/PictureFile.h"

using namespace std::chrono_literals;

namespace {

constexpr qint64 Chunk = 1024 * 1024; // beyond SmallAllocation

QImage Black(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(Qt::black);
    return image;
}

} // namespace

class tst_MemoryAccount : public QObject
{
    Q_OBJECT

private slots:
    void aReadHoldingSomeNeverWaits();
    void readsWaitForRoom_data();
    void readsWaitForRoom();
};

void tst_MemoryAccount::aReadHoldingSomeNeverWaits()
{
    MemoryAccount account(PictureArena::Create(2 * Chunk));
    ReadMemory first(&account);
    auto second = std::make_unique<ReadMemory>(&account);
    first.NewBytes(Chunk);
    second->NewBytes(Chunk);
    // The budget is full, and each read holds some: neither may wait for the other.
    std::future<char *> more =
        std::async(std::launch::async, [&] { return first.NewBytes(Chunk); });
    const bool returned = more.wait_for(10s) == std::future_status::ready;
    second.reset(); // so that one waiting, if any, ends
    QVERIFY(returned);
    QVERIFY(more.get());
}

void tst_MemoryAccount::readsWaitForRoom_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("scaled");

    // Each needs more than SmallAllocation of its own while it reads.
    QTest::newRow("a wide bitmap scaled: its row")
        << "wide.bmp" << Encoded(Black(40000, 2, QImage::Format_RGB888)) << true;
    QTest::newRow("a row wider than the read buffer")
        << "wider.bmp" << Encoded(Black(100000, 1, QImage::Format_RGB888)) << false;
    QTest::newRow("a PNG: its decoded picture")
        << "picture.ico" << Encoded(Black(400, 200, QImage::Format_RGB32), "PNG") << true;
}

void tst_MemoryAccount::readsWaitForRoom()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, file);
    QFETCH(bool, scaled);

    Sandbox sandbox;
    const QString path = sandbox.File(name, file);
    const auto arena = PictureArena::Create(Chunk);
    MemoryAccount account(arena);
    auto holder = std::make_unique<ReadMemory>(&account);
    holder->NewBytes(Chunk);
    QCOMPARE(arena->Used(), Chunk);

    std::future<PictureRead> read = std::async(std::launch::async, [&] {
        ReadBuffer buffer;
        return ReadPicture(
            QFile::encodeName(path), buffer,
            [scaled](const PictureRead &found) {
                return scaled ? QImage(found.size / 2, QImage::Format_ARGB32_Premultiplied)
                              : QImage(found.size, found.format);
            },
            nullptr, &account);
    });
    // It waits while another read holds the whole budget, and goes on once that one ends.
    const bool waited = read.wait_for(200ms) == std::future_status::timeout;
    holder.reset();
    QVERIFY(waited);
    QVERIFY(read.wait_for(10s) == std::future_status::ready);
    QVERIFY(!read.get().pixels.isNull());
    QCOMPARE(arena->Used(), 0);
}

QTEST_GUILESS_MAIN(tst_MemoryAccount)
#include "tst_memoryaccount.moc"
