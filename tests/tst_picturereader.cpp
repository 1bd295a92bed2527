// Reading a gallery's files on threads of their own: the same pictures, in list order, as
// reading them one by one, whoever reads each; jobs handed back once, through the event loop
// when no one waits; and nothing that waits on a read that never ends.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <QFile>
#include <QtTest>

#include "Sandbox.h"
#include "platform/files/FolderHandle.h"
#include "platform/pictures/PictureFile.h"
#include "platform/pictures/PictureReader.h"

using namespace std::chrono_literals;

namespace {

// Reads that never end until the test says so; static, since a thread left blocked may
// outlive the test function.
std::atomic<bool> g_open = true;
std::atomic<int> g_held = 0;

void HeldRead(const PicturePath &)
{
    ++g_held;
    while (!g_open)
        std::this_thread::sleep_for(1ms);
}

std::shared_ptr<PictureList> ListOf(const Sandbox &sandbox, const QStringList &names, int first = 0)
{
    auto list = std::make_shared<PictureList>();
    list->folder = std::make_shared<const FolderHandle>(QFile::encodeName(sandbox.Path()));
    for (const QString &name : names) {
        list->names.Append(QFile::encodeName(name));
        list->openable.push_back(!name.isEmpty());
    }
    list->first = first;
    return list;
}

const PictureTarget Keep = [](const PictureRead &found) {
    return QImage(found.size, found.format);
};
const PictureTarget KeepNone = [](const PictureRead &) { return QImage(); };

// What taking a list's entries found, and which of them were found here, with no pixels kept.
struct Taken {
    std::map<int, PictureResult> found;
    std::set<int> here;

    const PictureResult &at(int entry) const { return found.at(entry); }
};

// Takes the list's entries in rising order, as the window does: each found by a reading thread,
// or here when none has begun it.
Taken TakeInOrder(PictureReader &reader, const PictureList &list, const QList<int> &taken)
{
    Taken took;
    std::map<int, PictureResult> &found = took.found;
    for (const int index : taken) {
        const int entry = list.first + index;
        while (!found.count(entry)) {
            if (reader.Claim(entry)) {
                found[entry] = reader.FindHere(entry);
                took.here.insert(entry);
                break;
            }
            reader.WaitForResults(std::chrono::steady_clock::time_point::max());
            for (PictureResult &result : reader.Results())
                found[result.entry] = std::move(result);
        }
    }
    return took;
}

PictureJob ReadJob(const std::shared_ptr<PictureList> &list, int entry, const PictureRead &found)
{
    PictureJob job;
    job.kind = PictureJob::Kind::Read;
    job.entry = entry;
    job.list = list;
    job.found = found;
    job.size = found.size;
    return job;
}

} // namespace

class tst_PictureReader : public QObject
{
    Q_OBJECT

private slots:
    void findsInOrder_data();
    void findsInOrder();
    void readsAgainOnlyTheSameFile();
    void anyPartOfTheIdentityTells_data();
    void anyPartOfTheIdentityTells();
    void resultsArriveThroughTheEventLoop();
    void cancelDropsEveryResult();
    void nothingWaitsOnAReadThatNeverEnds();
    void aStalledReadHoldsUpNoOther();
    void stress_data();
    void stress();
};

void tst_PictureReader::findsInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<QList<int>>("taken"); // the entries taken, rising; empty: all
    QTest::addColumn<bool>("room");        // whether the load keeps pixels
    QTest::newRow("one thread: the consumer finds every one") << 1 << QList<int>{} << true;
    QTest::newRow("four") << 4 << QList<int>{} << true;
    QTest::newRow("four, entries passed over") << 4 << QList<int>{0, 3, 4, 30, 99} << true;
    QTest::newRow("one thread, no room") << 1 << QList<int>{} << false;
    QTest::newRow("sixteen, no room") << 16 << QList<int>{} << false;
}

void tst_PictureReader::findsInOrder()
{
    QFETCH(int, threads);
    QFETCH(QList<int>, taken);
    QFETCH(bool, room);

    Sandbox sandbox;
    QStringList names;
    for (int i = 0; i < 100; ++i) {
        // Every seventh is damaged, every thirteenth must not be opened, every ninth is an
        // icon, and every twentieth too large for its pixels to come with its header.
        QString name = QStringLiteral("p%1.bmp").arg(i);
        if (i % 13 == 5)
            name.clear();
        else if (i % 20 == 10)
            sandbox.Picture(name, {300 + i, 300}, QColor::fromHsv(i, 200, 200));
        else if (i % 9 == 1)
            sandbox.Picture(name = QStringLiteral("i%1.ico").arg(i), {16, 16},
                            QColor::fromHsv(i * 3, 200, 200), "ICO");
        else
            sandbox.Picture(name, i % 7 == 3 ? QSize() : QSize(5 + i, 3 + i % 11),
                            QColor::fromHsv(i * 3, 200, 200));
        names << name;
    }
    if (taken.isEmpty())
        for (int i = 0; i < 100; ++i)
            taken << i;

    const auto list = ListOf(sandbox, names, 7);
    PictureReader reader(threads, nullptr);
    reader.Find(list, room ? Keep : KeepNone, std::make_shared<std::atomic<bool>>(false));
    const Taken found = TakeInOrder(reader, *list, taken);
    for (const int index : taken) {
        const PictureResult &result = found.at(7 + index);
        const QImage expected =
            names[index].isEmpty() ? QImage() : ReadPictureFile(sandbox.PathOf(names[index]));
        QCOMPARE(result.outcome == PictureResult::Outcome::Found, !expected.isNull());
        if (expected.isNull())
            continue;
        QCOMPARE(result.read.size, expected.size());
        QCOMPARE(result.read.format, expected.format());
        // A plain bitmap too large for the header's read keeps no pixels while it is found, nor
        // does a picture the consumer finds itself.
        const bool withPixels = room && !(result.read.plain && result.read.identity.size > 4096)
                                && !found.here.count(7 + index);
        QCOMPARE(!result.read.pixels.isNull(), withPixels);
        if (withPixels)
            QCOMPARE(result.read.pixels, expected);
    }
}

void tst_PictureReader::readsAgainOnlyTheSameFile()
{
    Sandbox sandbox;
    sandbox.Picture("a.bmp", {40, 30}, Qt::red);
    const auto list = ListOf(sandbox, {"a.bmp"});
    PictureReader reader(2, nullptr);
    reader.Find(list, KeepNone, std::make_shared<std::atomic<bool>>(false));
    const PictureRead found = TakeInOrder(reader, *list, {0}).at(0).read;
    const auto readAgain = [&] {
        reader.Submit(ReadJob(list, 0, found));
        std::vector<PictureResult> results;
        while (results.empty() && reader.WaitForResults(std::chrono::steady_clock::now() + 10s))
            results = reader.Results();
        return results;
    };
    std::vector<PictureResult> results = readAgain();
    QCOMPARE(results.size(), size_t(1));
    QCOMPARE(results[0].outcome, PictureResult::Outcome::Pixels);
    QVERIFY(!results[0].kept); // it had no target in the budget
    QCOMPARE(results[0].read.pixels, ReadPictureFile(sandbox.PathOf("a.bmp")));

    sandbox.Picture("a.bmp", {40, 30}, Qt::blue);
    results = readAgain();
    QCOMPARE(results.size(), size_t(1));
    QCOMPARE(results[0].outcome, PictureResult::Outcome::Changed);
    QVERIFY(results[0].read.pixels.isNull());
}

void tst_PictureReader::anyPartOfTheIdentityTells_data()
{
    QTest::addColumn<QString>("part"); // of the identity the load saw, changed alone

    for (const char *part : {"none", "device", "inode", "size", "modified", "changed"})
        QTest::newRow(part) << QString::fromLatin1(part);
}

// Each part alone tells another file, or another version of it: a file rewritten in place
// with its times put back differs in its change time only, one put in its place by a rename
// of a copy can differ in its inode only.
void tst_PictureReader::anyPartOfTheIdentityTells()
{
    QFETCH(QString, part);
    Sandbox sandbox;
    sandbox.Picture("a.bmp", {40, 30}, Qt::red);
    const auto list = ListOf(sandbox, {"a.bmp"});
    PictureReader reader(2, nullptr);
    reader.Find(list, KeepNone, std::make_shared<std::atomic<bool>>(false));
    PictureRead found = TakeInOrder(reader, *list, {0}).at(0).read;
    FileIdentity &seen = found.identity;
    if (part == "device")
        ++seen.device;
    else if (part == "inode")
        ++seen.inode;
    else if (part == "size")
        ++seen.size;
    else if (part == "modified")
        ++seen.modified;
    else if (part == "changed")
        ++seen.changed;
    reader.Submit(ReadJob(list, 0, found));
    std::vector<PictureResult> results;
    while (results.empty() && reader.WaitForResults(std::chrono::steady_clock::now() + 10s))
        results = reader.Results();
    QCOMPARE(results.size(), size_t(1));
    QCOMPARE(results[0].outcome,
             part == "none" ? PictureResult::Outcome::Pixels : PictureResult::Outcome::Changed);
}

void tst_PictureReader::resultsArriveThroughTheEventLoop()
{
    Sandbox sandbox;
    sandbox.Picture("a.bmp", {8, 8});
    sandbox.Picture("b.bmp", {9, 9});
    const auto list = ListOf(sandbox, {"a.bmp", "b.bmp"});
    PictureReader reader(3, nullptr);
    int told = 0;
    reader.Arrived = [&told] { ++told; };
    reader.Find(list, Keep, std::make_shared<std::atomic<bool>>(false));
    // Both found while no one waits, and the event loop does not run: told once, when it does.
    std::this_thread::sleep_for(300ms);
    QCOMPARE(told, 0);
    QCoreApplication::processEvents();
    QCOMPARE(told, 1);
    const std::vector<PictureResult> results = reader.Results();
    QCOMPARE(results.size(), size_t(2));
    QCoreApplication::processEvents();
    QCOMPARE(told, 1);
}

void tst_PictureReader::cancelDropsEveryResult()
{
    Sandbox sandbox;
    QStringList names;
    for (int i = 0; i < 50; ++i)
        names << QFileInfo(sandbox.Picture(QStringLiteral("p%1.bmp").arg(i), {8, 8})).fileName();
    const auto list = ListOf(sandbox, names);
    PictureReader reader(3, nullptr);
    int told = 0;
    reader.Arrived = [&told] { ++told; };
    g_open = false;
    g_held = 0;
    reader.SetBeforeRead(HeldRead);
    PictureRead found;
    found.size = {8, 8};
    for (int i = 0; i < 50; ++i)
        reader.Submit(ReadJob(list, i, found));
    QTRY_COMPARE(g_held.load(), 3); // each of the reader's threads holds a read
    reader.Cancel();
    g_open = true;
    // The three under way end, the rest never begin, and nothing comes back.
    QTest::qWait(100);
    QCOMPARE(g_held.load(), 3);
    QVERIFY(reader.Results().empty());
    QCOMPARE(told, 0);
}

void tst_PictureReader::nothingWaitsOnAReadThatNeverEnds()
{
    Sandbox sandbox;
    sandbox.Picture("a.bmp", {8, 8});
    const auto list = ListOf(sandbox, {"a.bmp"});
    g_open = false;
    g_held = 0;
    auto reader = std::make_unique<PictureReader>(2, nullptr);
    reader->SetBeforeRead(HeldRead);
    PictureRead found;
    found.size = {8, 8};
    reader->Submit(ReadJob(list, 0, found));
    QTRY_COMPARE(g_held.load(), 1);
    // A paint's wait ends at its deadline.
    const auto waited = std::chrono::steady_clock::now();
    QVERIFY(!reader->WaitForResults(waited + 50ms));
    QVERIFY(std::chrono::steady_clock::now() - waited < 5s);
    // Cancelling and destroying return at once; the blocked thread is left to end on its own.
    std::atomic<bool> ended = false;
    std::thread ending([&] {
        reader->Cancel();
        reader.reset();
        ended = true;
    });
    const bool returned = QTest::qWaitFor([&ended] { return ended.load(); }, 5000);
    g_open = true;
    ending.join();
    QVERIFY(returned);
}

// With one reading thread, held by a file that never answers, another thread runs the jobs
// that wait behind it.
void tst_PictureReader::aStalledReadHoldsUpNoOther()
{
    Sandbox sandbox;
    sandbox.Picture("a.bmp", {8, 8}, Qt::red);
    sandbox.Picture("b.bmp", {8, 8}, Qt::blue);
    const auto list = ListOf(sandbox, {"a.bmp", "b.bmp"});
    g_open = false;
    g_held = 0;
    const auto open = qScopeGuard([] { g_open = true; });
    PictureReader reader(1, nullptr);
    reader.SetBeforeRead([](const PicturePath &path) {
        if (path.name == "a.bmp")
            HeldRead(path);
    });
    PictureRead found;
    found.size = {8, 8};
    reader.Submit(ReadJob(list, 0, found));
    QTRY_COMPARE(g_held.load(), 1);
    std::this_thread::sleep_for(200ms);
    reader.Submit(ReadJob(list, 1, found));
    std::vector<PictureResult> results;
    while (results.empty() && reader.WaitForResults(std::chrono::steady_clock::now() + 5s))
        results = reader.Results();
    QCOMPARE(results.size(), size_t(1));
    QCOMPARE(results[0].entry, 1);
}

void tst_PictureReader::stress_data()
{
    QTest::addColumn<int>("threads");
    for (int threads : {2, 16, 64})
        QTest::newRow(qPrintable(QStringLiteral("%1 threads").arg(threads))) << threads;
}

// Many threads over many tiny pictures, so that they contend all the time, with jobs among the
// finds and a load cancelled midway; a race shows as a wrong picture here, or as a report of
// the sanitizers.
void tst_PictureReader::stress()
{
    QFETCH(int, threads);
    Sandbox sandbox;
    QStringList names;
    std::vector<QImage> pictures;
    for (int i = 0; i < 3000; ++i) {
        names << QStringLiteral("p%1.bmp").arg(i);
        sandbox.Picture(names.last(), i % 89 == 3 ? QSize() : QSize(1 + i % 4, 1 + i % 3),
                        QColor::fromHsv(i % 360, 200, 200));
        pictures.push_back(ReadPictureFile(sandbox.PathOf(names.last())));
    }
    PictureReader reader(threads, nullptr);
    for (int round = 0; round < 3; ++round) {
        const auto list = ListOf(sandbox, names);
        reader.Find(list, Keep, std::make_shared<std::atomic<bool>>(false));
        QList<int> taken;
        for (int i = 0; i < 3000; i += 1 + (i * 7 + round) % 5)
            taken << i;
        if (round == 1)
            taken = taken.mid(0, taken.size() / 3);
        const Taken found = TakeInOrder(reader, *list, taken);
        for (const int entry : taken) {
            const PictureResult &result = found.at(entry);
            QCOMPARE(result.read.Readable(), !pictures[size_t(entry)].isNull());
            if (!found.here.count(entry))
                QCOMPARE(result.read.pixels, pictures[size_t(entry)]);
            if (entry % 10 == 0 && !pictures[size_t(entry)].isNull())
                reader.Submit(ReadJob(list, entry, result.read));
        }
        if (round == 1)
            reader.Cancel();
        // What comes back is each picture's own.
        while (reader.WaitForResults(std::chrono::steady_clock::now() + 20ms))
            for (const PictureResult &result : reader.Results())
                if (result.kind == PictureJob::Kind::Read)
                    QCOMPARE(result.read.pixels, pictures[size_t(result.entry)]);
    }
}

QTEST_MAIN(tst_PictureReader)
#include "tst_picturereader.moc"
