// The memory that pictures are made in: room up to its capacity and no further, freed room
// joined up again, and pictures that outlive the arena's owner.

#include <QtTest>

#include "platform/pictures/PictureArena.h"

namespace {

// 100 x 10 at 32 bits: 4,000 bytes, one 4,096-byte block with its bookkeeping.
const QSize Small(100, 10);
constexpr qint64 Block = 4096;
// 16,320 bytes of pixels: four blocks' room in one.
const QSize FourBlocks(80, 51);

} // namespace

class tst_PictureArena : public QObject
{
    Q_OBJECT

private slots:
    void noRoomNoArena();
    void roomUpToCapacity();
    void freedRoomJoinsUp_data();
    void freedRoomJoinsUp();
    void colourTablesCount();
    void picturesOutliveTheOwner();
};

void tst_PictureArena::noRoomNoArena()
{
    QVERIFY(!PictureArena::Create(0));
    const auto arena = PictureArena::Create(Block);
    QVERIFY(arena);
    QVERIFY(arena->NewPicture({100, 11}, QImage::Format_RGB32).isNull());
    QVERIFY(arena->NewPicture({0, 10}, QImage::Format_RGB32).isNull());
    QVERIFY(arena->NewPicture(Small, QImage::Format_Invalid).isNull());
    QCOMPARE(arena->Used(), 0);
}

void tst_PictureArena::roomUpToCapacity()
{
    const auto arena = PictureArena::Create(4 * Block);
    std::vector<QImage> pictures;
    for (int i = 0; i < 4; ++i) {
        pictures.push_back(arena->NewPicture(Small, QImage::Format_RGB32));
        QVERIFY(!pictures.back().isNull());
        pictures.back().fill(qRgb(i, 2 * i, 3 * i));
    }
    QCOMPARE(arena->Used(), 4 * Block);
    QVERIFY(arena->NewPicture(Small, QImage::Format_RGB32).isNull());
    // Laid out as QImage lays out its own, and no picture writes over another.
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(pictures[i].bytesPerLine(), QImage(Small, QImage::Format_RGB32).bytesPerLine());
        QCOMPARE(pictures[i].pixel(99, 9), qRgb(i, 2 * i, 3 * i));
    }
    pictures.erase(pictures.begin() + 2);
    QCOMPARE(arena->Used(), 3 * Block);
    QVERIFY(!arena->NewPicture(Small, QImage::Format_Indexed8).isNull());
}

// Qt keeps an indexed picture's colour table of 256 entries beside its pixels: the room counts
// it, or small indexed pictures would take several times the capacity.
void tst_PictureArena::colourTablesCount()
{
    const auto arena = PictureArena::Create(Block);
    // 100 x 30 indexed: 3,000 bytes of pixels, 3,072 with the bookkeeping, and with its 1,024
    // of colours the whole room. A row more does not fit.
    QVERIFY(arena->NewPicture({100, 31}, QImage::Format_Indexed8).isNull());
    {
        const QImage picture = arena->NewPicture({100, 30}, QImage::Format_Indexed8);
        QVERIFY(!picture.isNull());
        QCOMPARE(arena->Used(), Block);
    }
    QCOMPARE(arena->Used(), 0);
}

void tst_PictureArena::freedRoomJoinsUp_data()
{
    QTest::addColumn<QList<int>>("order"); // in which the four pictures go
    QTest::newRow("first to last") << QList<int>{0, 1, 2, 3};
    QTest::newRow("last to first") << QList<int>{3, 2, 1, 0};
    QTest::newRow("the middle ones first") << QList<int>{1, 2, 0, 3};
    QTest::newRow("the outer ones first") << QList<int>{0, 3, 1, 2};
    QTest::newRow("every other one first") << QList<int>{0, 2, 1, 3};
}

void tst_PictureArena::freedRoomJoinsUp()
{
    QFETCH(QList<int>, order);
    const auto arena = PictureArena::Create(4 * Block);
    std::vector<QImage> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back(arena->NewPicture(Small, QImage::Format_RGB32));
    QVERIFY(arena->NewPicture(FourBlocks, QImage::Format_RGB32).isNull());
    for (int i : order)
        pictures[i] = QImage();
    QCOMPARE(arena->Used(), 0);
    QVERIFY(!arena->NewPicture(FourBlocks, QImage::Format_RGB32).isNull());
}

void tst_PictureArena::picturesOutliveTheOwner()
{
    auto arena = PictureArena::Create(4 * Block);
    QImage picture = arena->NewPicture(Small, QImage::Format_RGB32);
    const uchar *pixels = picture.constBits();
    arena.reset();
    // Written in place, in the arena's memory, which must still be there.
    picture.fill(Qt::red);
    QCOMPARE(picture.constBits(), pixels);
    QCOMPARE(picture.pixel(99, 9), qRgb(255, 0, 0));
}

QTEST_MAIN(tst_PictureArena)
#include "tst_picturearena.moc"
