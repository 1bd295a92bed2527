// Decoding ahead on a pool: the same pictures, in list order, as reading them one by one; the
// pixels only where the target has room for them, with the picture or, when the consumer was
// quicker, at the end.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <QtTest>

#include "Sandbox.h"
#include "platform/pictures/PictureDecoder.h"
#include "platform/pictures/PictureFile.h"

namespace {

// The paths as the decoder takes them: as the system names the files.
std::vector<QByteArray> Native(const std::vector<QString> &paths)
{
    std::vector<QByteArray> names;
    for (const QString &path : paths)
        names.push_back(QFile::encodeName(path));
    return names;
}

} // namespace

class tst_PictureDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameAsReadingInOrder_data();
    void sameAsReadingInOrder();
    void pixelsAfterThePicture();
    void stopsEarly();
    void destructorStopsTheWorkers();
    void ready_data();
    void ready();
    void stress_data();
    void stress();

private:
    // Many tiny pictures, made once: what each entry reads as alone, empty for one that must
    // not be opened.
    std::unique_ptr<Sandbox> m_tiny;
    QThreadPool m_pool;
    std::vector<QString> m_tinyPaths;
    std::vector<QImage> m_tinyPictures;
};

void tst_PictureDecoder::initTestCase()
{
    m_pool.setMaxThreadCount(64);
    m_tiny = std::make_unique<Sandbox>();
    for (int i = 0; i < 5000; ++i) {
        // Some entries are damaged, some must not be opened at all.
        if (i % 97 == 5)
            m_tinyPaths.emplace_back();
        else
            m_tinyPaths.push_back(
                m_tiny->Picture(QStringLiteral("p%1.bmp").arg(i),
                                i % 89 == 3 ? QSize() : QSize(1 + i % 4, 1 + i % 3),
                                QColor::fromHsv(i % 360, 200, 200)));
        m_tinyPictures.push_back(
            m_tinyPaths.back().isEmpty() ? QImage() : ReadPictureFile(m_tinyPaths.back()));
    }
}

void tst_PictureDecoder::sameAsReadingInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<QList<int>>("taken"); // the indices taken, rising; empty: all
    QTest::addColumn<bool>("room");        // whether the target gives pictures
    QTest::newRow("one thread reads in Take, keeping no pixels") << 1 << QList<int>{} << true;
    QTest::newRow("a pool of four") << 4 << QList<int>{} << true;
    QTest::newRow("a pool of four, entries skipped") << 4 << QList<int>{0, 3, 4, 30, 99} << true;
    QTest::newRow("one thread, no room") << 1 << QList<int>{} << false;
    QTest::newRow("a pool of four, no room") << 4 << QList<int>{} << false;
}

void tst_PictureDecoder::sameAsReadingInOrder()
{
    QFETCH(int, threads);
    QFETCH(QList<int>, taken);
    QFETCH(bool, room);

    Sandbox sandbox;
    std::vector<QString> paths;
    for (int i = 0; i < 100; ++i) {
        const QString name = QStringLiteral("p%1.bmp").arg(i);
        // Every seventh entry is damaged, every thirteenth must not be opened at all, every
        // ninth is an icon, which Qt's reader decodes, and every twentieth is large enough for
        // its pixels to be read after every header.
        if (i % 13 == 5)
            paths.emplace_back();
        else if (i % 20 == 10)
            paths.push_back(sandbox.Picture(name, {300 + i, 300}, QColor::fromHsv(i, 200, 200)));
        else if (i % 9 == 1)
            paths.push_back(sandbox.Picture(QStringLiteral("i%1.ico").arg(i), {16, 16},
                                            QColor::fromHsv(i * 3, 200, 200), "ICO"));
        else
            paths.push_back(sandbox.Picture(name, i % 7 == 3 ? QSize() : QSize(5 + i, 3 + i % 11),
                                            QColor::fromHsv(i * 3, 200, 200)));
    }
    if (taken.isEmpty())
        for (int i = 0; i < 100; ++i)
            taken << i;

    PictureDecoder decoder(
        Native(paths), threads,
        [room](const PictureRead &found) {
            return room ? QImage(found.size, found.format) : QImage();
        },
        m_pool);
    QMap<int, QImage> pixels;
    for (int index : taken) {
        const QImage expected = paths[index].isEmpty() ? QImage() : ReadPictureFile(paths[index]);
        const PictureRead read = decoder.Take(index);
        QCOMPARE(read.Readable(), !expected.isNull());
        if (read.Readable()) {
            QCOMPARE(read.size, expected.size());
            QCOMPARE(read.format, expected.format());
        }
        if (!read.pixels.isNull())
            pixels[index] = read.pixels;
    }
    for (auto &[index, late] : decoder.Finish()) {
        QVERIFY(taken.contains(index) && !pixels.contains(index));
        pixels[index] = late;
    }
    QVERIFY(pixels.isEmpty() || (room && threads > 1));
    for (auto it = pixels.cbegin(); it != pixels.cend(); ++it)
        QCOMPARE(it.value(), ReadPictureFile(paths[it.key()]));
}

void tst_PictureDecoder::pixelsAfterThePicture()
{
    Sandbox sandbox;
    const std::vector<QString> paths{sandbox.Picture("a.bmp", {30, 20}, Qt::red),
                                     sandbox.Picture("b.bmp", {10, 40}, Qt::blue)};
    // The first picture's pixels wait until the consumer has taken its size.
    QSemaphore taken;
    PictureDecoder decoder(
        Native(paths), 2,
        [&](const PictureRead &found) {
            if (found.size == QSize(30, 20))
                taken.acquire();
            return QImage(found.size, found.format);
        },
        m_pool);
    QTRY_VERIFY(decoder.Ready(0)); // a worker has it, not this thread
    const PictureRead first = decoder.Take(0);
    QCOMPARE(first.size, QSize(30, 20));
    QVERIFY(first.pixels.isNull());
    taken.release();
    QCOMPARE(decoder.Take(1).size, QSize(10, 40));
    const auto late = decoder.Finish();
    QCOMPARE(late.size(), size_t(1));
    QCOMPARE(late[0].first, 0);
    QCOMPARE(late[0].second, ReadPictureFile(paths[0]));
}

void tst_PictureDecoder::stopsEarly()
{
    Sandbox sandbox;
    std::vector<QString> paths;
    for (int i = 0; i < 500; ++i)
        paths.push_back(sandbox.Picture(QStringLiteral("p%1.bmp").arg(i), {64, 64}));
    // Destroyed after one picture: the work not started is dropped, the rest finished.
    PictureDecoder decoder(
        Native(paths), 8, [](const PictureRead &found) { return QImage(found.size, found.format); },
        m_pool);
    QCOMPARE(decoder.Take(0).size, QSize(64, 64));
}

void tst_PictureDecoder::destructorStopsTheWorkers()
{
    Sandbox sandbox;
    std::vector<QString> paths;
    for (int i = 0; i < 200; ++i)
        paths.push_back(sandbox.Picture(QStringLiteral("p%1.bmp").arg(i), {8, 8}));
    // Every read stalls, as on a slow disk, until the gate opens.
    std::atomic<int> found = 0;
    std::atomic<bool> open = false;
    // On the heap: left behind, with its threads, if its destructor never returns.
    auto *pool = new QThreadPool;
    auto *decoder = new PictureDecoder(
        Native(paths), 4,
        [&](const PictureRead &picture) {
            ++found;
            while (!open)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return QImage(picture.size, picture.format);
        },
        *pool);
    QTRY_COMPARE(found.load(), 3); // each worker is held by its first read
    std::atomic<bool> ended = false;
    std::thread ending([&ended, decoder] {
        delete decoder;
        ended = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    open = true;
    if (!QTest::qWaitFor([&ended] { return ended.load(); }, 10000)) {
        ending.detach();
        QFAIL("the destructor did not return");
    }
    ending.join();
    delete pool;
    // The reads under way ended, and no worker began another.
    QCOMPARE(found.load(), 3);
}

void tst_PictureDecoder::ready_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("ready"); // once the pool has had time

    QTest::newRow("one thread: Take always reads the file") << 1 << false;
    QTest::newRow("a pool: ready once decoded ahead") << 4 << true;
}

void tst_PictureDecoder::ready()
{
    QFETCH(int, threads);
    QFETCH(bool, ready);

    Sandbox sandbox;
    std::vector<QString> paths{sandbox.Picture(QStringLiteral("a.bmp"), {8, 8}),
                               sandbox.Picture(QStringLiteral("b.bmp"), {9, 9})};
    PictureDecoder decoder(
        Native(paths), threads,
        [](const PictureRead &found) { return QImage(found.size, found.format); }, m_pool);
    if (ready)
        QTRY_VERIFY(decoder.Ready(0) && decoder.Ready(1));
    else
        QVERIFY(!decoder.Ready(0) && !decoder.Ready(1));
    QCOMPARE(decoder.Take(0).size, QSize(8, 8));
    QCOMPARE(decoder.Take(1).size, QSize(9, 9));
}

void tst_PictureDecoder::stress_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("taking");
    for (int threads : {2, 16, 64})
        for (const char *taking : {"in order", "skipped", "stopped early"})
            QTest::newRow(qPrintable(QStringLiteral("%1 threads, %2").arg(threads).arg(taking)))
                << threads << QString::fromLatin1(taking);
}

// Many workers over many tiny pictures, so that they contend all the time; a race shows as a
// wrong picture here, or as a report of the sanitizers.
void tst_PictureDecoder::stress()
{
    QFETCH(int, threads);
    QFETCH(QString, taking);
    const int count = int(m_tinyPaths.size());

    for (int round = 0; round < 3; ++round) {
        PictureDecoder decoder(
            Native(m_tinyPaths), threads,
            [](const PictureRead &found) { return QImage(found.size, found.format); }, m_pool);
        std::map<int, QImage> pixels;
        const int last = taking == "stopped early" ? round * count / 4 : count - 1;
        for (int index = 0; index <= last; ++index) {
            // Gaps of every length, from one entry to well past the workers' window.
            if (taking == "skipped")
                index += (index * 7 + round) % 11 == 0 ? 1 + index % 300 : index % 3;
            if (index >= count)
                break;
            const PictureRead read = decoder.Take(index);
            QCOMPARE(read.Readable(), !m_tinyPictures[index].isNull());
            if (read.Readable())
                QCOMPARE(read.size, m_tinyPictures[index].size());
            if (!read.pixels.isNull())
                pixels[index] = read.pixels;
        }
        for (auto &[index, late] : decoder.Finish()) {
            QVERIFY(!pixels.contains(index));
            pixels[index] = late;
        }
        for (const auto &[index, image] : pixels)
            QCOMPARE(image, m_tinyPictures[index]);
    }
}

QTEST_MAIN(tst_PictureDecoder)
#include "tst_picturedecoder.moc"
