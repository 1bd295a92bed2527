// The table of a gallery's pictures: the budget's setting, which copies leave memory and which
// stay, copies fit for the size they are painted at, and copies read beyond the budget.

#include <unistd.h>

#include <QtTest>

#include "platform/pictures/GalleryPictures.h"
#include "platform/pictures/PictureArena.h"
#include "platform/pictures/PictureStore.h"

Q_DECLARE_METATYPE(PictureJob::Kind)

namespace {

const QSize Side(100, 100);
// A 100 x 100 copy at 32 bits, with its block's bookkeeping.
constexpr qint64 CopyBytes = 100 * 100 * 4 + 64;

// A store of count entries as a load leaves them: the first inMemory found with their copies,
// the others left in their files.
struct Loaded {
    Loaded(int count, int inMemory, qint64 budget)
        : arena(PictureArena::Create(budget)), store(arena)
    {
        store.Append(count);
        for (int entry = 0; entry < count; ++entry) {
            PictureResult result;
            result.entry = entry;
            result.outcome = PictureResult::Outcome::Found;
            result.read.size = Side;
            result.read.format = QImage::Format_RGB32;
            if (entry < inMemory)
                result.read.pixels = arena->NewPicture(Side, QImage::Format_RGB32);
            store.Apply(std::move(result), false);
        }
    }

    // A paint of entries, each at its own size, with the jobs it needs run at once: what the
    // store asked for, by kind.
    QList<PictureJob::Kind> Paint(const QList<int> &entries, QSize painted = Side)
    {
        store.BeginPaint();
        std::vector<std::pair<int, QSize>> wanted;
        for (const int entry : entries)
            wanted.emplace_back(entry, painted);
        QList<PictureJob::Kind> kinds;
        for (PictureJob &job : store.Paint(wanted)) {
            kinds << job.kind;
            PictureResult result;
            result.entry = job.entry;
            result.kind = job.kind;
            result.outcome = PictureResult::Outcome::Pixels;
            result.kept = !job.target.isNull();
            result.read.pixels = result.kept ? job.target : QImage(job.size, QImage::Format_RGB32);
            store.Apply(std::move(result), false);
        }
        for (const int entry : entries)
            store.Pixels(entry);
        return kinds;
    }

    QList<int> InMemory() const
    {
        QList<int> held;
        for (int entry = 0; entry < store.Count(); ++entry) {
            if (store.State(entry) == PictureState::InMemory
                || store.State(entry) == PictureState::Kept)
                held << entry;
        }
        return held;
    }

    std::shared_ptr<PictureArena> arena;
    PictureStore store;
};

} // namespace

class tst_PictureStore : public QObject
{
    Q_OBJECT

private slots:
    void budget_data();
    void budget();
    void leavesMemoryInOrder_data();
    void leavesMemoryInOrder();
    void copiesFitThePaint_data();
    void copiesFitThePaint();
    void passingCopiesLastOnePaint();
    void growsIntoALargeTable();
};

void tst_PictureStore::budget_data()
{
    QTest::addColumn<QByteArray>("setting"); // empty: not set
    QTest::addColumn<qint64>("bytes");       // -1: the default; -2: the physical memory

    QTest::newRow("not set") << QByteArray() << qint64(-1);
    QTest::newRow("mebibytes") << QByteArray("64") << qint64(64 * 1024 * 1024);
    QTest::newRow("none at all") << QByteArray("0") << qint64(0);
    QTest::newRow("not a number") << QByteArray("lots") << qint64(-1);
    QTest::newRow("negative") << QByteArray("-3") << qint64(-1);
    QTest::newRow("a fraction") << QByteArray("1.5") << qint64(-1);
    QTest::newRow("more than the machine holds") << QByteArray("1099511627776") << qint64(-2);
}

void tst_PictureStore::budget()
{
    QFETCH(QByteArray, setting);
    QFETCH(qint64, bytes);
    const auto restore = qScopeGuard([] { qunsetenv("VISTARO_PICTURE_BUDGET_MB"); });
    if (setting.isEmpty())
        qunsetenv("VISTARO_PICTURE_BUDGET_MB");
    else
        qputenv("VISTARO_PICTURE_BUDGET_MB", setting);
    const qint64 physical = qint64(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE);
    const qint64 fallback = std::min<qint64>(256 * 1024 * 1024, physical / 8);
    QCOMPARE(ConfiguredPictureBudget(), bytes == -2 ? physical : bytes < 0 ? fallback : bytes);
}

void tst_PictureStore::leavesMemoryInOrder_data()
{
    QTest::addColumn<QList<int>>("kept");
    QTest::addColumn<QList<QList<int>>>("paints"); // each paint's pictures, in turn
    QTest::addColumn<QList<int>>("inMemory");

    // Six pictures, room for three: the load keeps the first three.
    QTest::newRow("as loaded") << QList<int>{} << QList<QList<int>>{} << QList<int>{0, 1, 2};
    QTest::newRow("the last loaded of those never painted go first")
        << QList<int>{} << QList<QList<int>>{{3}, {4}} << QList<int>{0, 3, 4};
    QTest::newRow("then the least recently painted")
        << QList<int>{} << QList<QList<int>>{{1}, {0}, {2}, {3}, {4}} << QList<int>{2, 3, 4};
    QTest::newRow("kept ones stay")
        << QList<int>{0} << QList<QList<int>>{{3}, {4}, {5}} << QList<int>{0, 4, 5};
    QTest::newRow("a screen larger than the budget is painted, and what it shows stays")
        << QList<int>{} << QList<QList<int>>{{0, 1, 2, 3, 4}} << QList<int>{0, 1, 2};
    QTest::newRow("a screen makes room, never painted ones first, then the earlier screen")
        << QList<int>{} << QList<QList<int>>{{0, 1}, {4, 5}} << QList<int>{1, 4, 5};
}

void tst_PictureStore::leavesMemoryInOrder()
{
    QFETCH(QList<int>, kept);
    QFETCH(QList<QList<int>>, paints);
    QFETCH(QList<int>, inMemory);

    Loaded loaded(6, 3, 3 * CopyBytes);
    for (int entry : kept)
        loaded.store.Keep(entry);
    for (const QList<int> &paint : paints) {
        loaded.Paint(paint);
        QVERIFY(loaded.store.Bytes() <= 3 * CopyBytes);
    }
    QCOMPARE(loaded.InMemory(), inMemory);
}

void tst_PictureStore::copiesFitThePaint_data()
{
    QTest::addColumn<QSize>("painted");
    QTest::addColumn<QList<PictureJob::Kind>>("jobs");
    QTest::addColumn<QSize>("kept");

    using Kind = PictureJob::Kind;
    QTest::newRow("at its own size: the copy as it is") << Side << QList<Kind>{} << Side;
    QTest::newRow("larger on a high-density screen: its own size still")
        << Side * 2 << QList<Kind>{} << Side;
    QTest::newRow("smaller: scaled down from memory")
        << QSize(40, 40) << QList<Kind>{Kind::Scale} << QSize(40, 40);
}

void tst_PictureStore::copiesFitThePaint()
{
    QFETCH(QSize, painted);
    QFETCH(QList<PictureJob::Kind>, jobs);
    QFETCH(QSize, kept);

    Loaded loaded(1, 1, 4 * CopyBytes);
    QCOMPARE(loaded.Paint({0}, painted), jobs);
    QCOMPARE(loaded.store.InMemory(0).size(), kept);
    QCOMPARE(loaded.store.State(0), PictureState::InMemory);
    // Painted at its own size again, a smaller copy is read again from the file, never
    // stretched.
    QCOMPARE(loaded.Paint({0}), kept == Side ? QList<PictureJob::Kind>{}
                                             : QList<PictureJob::Kind>{PictureJob::Kind::Read});
    QCOMPARE(loaded.store.InMemory(0).size(), Side);
    QVERIFY(loaded.store.Bytes() <= 2 * CopyBytes);
}

void tst_PictureStore::passingCopiesLastOnePaint()
{
    Loaded loaded(1, 0, 0); // no budget: every copy is read for the paint that shows it
    loaded.store.BeginPaint();
    std::vector<PictureJob> jobs = loaded.store.Paint({{0, Side}});
    QCOMPARE(jobs.size(), size_t(1));
    QVERIFY(jobs[0].target.isNull());
    PictureResult result;
    result.entry = 0;
    result.kind = PictureJob::Kind::Read;
    result.outcome = PictureResult::Outcome::Pixels;
    result.read.pixels = QImage(Side, QImage::Format_RGB32);
    loaded.store.Apply(result, false);
    QCOMPARE(loaded.store.State(0), PictureState::Passing);
    // Given once, then gone.
    QVERIFY(!loaded.store.Pixels(0).isNull());
    QCOMPARE(loaded.store.State(0), PictureState::InFile);
    QVERIFY(loaded.store.Pixels(0).isNull());

    // One that arrives after its paint waits for the repaint it asks for, and no longer.
    loaded.store.BeginPaint();
    loaded.store.Paint({{0, Side}});
    loaded.store.Apply(result, false);
    loaded.store.BeginPaint();
    QCOMPARE(loaded.store.State(0), PictureState::Passing);
    loaded.store.BeginPaint();
    QCOMPARE(loaded.store.State(0), PictureState::InFile);
    QVERIFY(loaded.store.InMemory(0).isNull());
}

// A load that adds to the gallery moves the table from the heap to huge pages, and a larger
// one again: every entry keeps what it was, the new ones Listed.
void tst_PictureStore::growsIntoALargeTable()
{
    Loaded loaded(100, 10, 64 * CopyBytes);
    for (const int count : {30'000, 100'000}) {
        const int first = loaded.store.Count();
        QCOMPARE(loaded.store.Append(count), first);
        QCOMPARE(loaded.store.Count(), first + count);
        QCOMPARE(loaded.store.State(first + count - 1), PictureState::Listed);
    }
    QCOMPARE(loaded.InMemory(), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    QCOMPARE(loaded.store.InMemory(9).size(), Side);
    QCOMPARE(loaded.store.State(99), PictureState::InFile);
    QCOMPARE(loaded.store.Found(99).size, Side);
}

QTEST_MAIN(tst_PictureStore)
#include "tst_picturestore.moc"
