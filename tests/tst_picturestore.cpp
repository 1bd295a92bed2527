// A gallery's pictures within a budget: the budget's setting, which pictures leave memory and
// which stay, the same pixels whether read again or not, files changed after the load, and
// pictures kept scaled down into a box.

#include <unistd.h>

#include <QtTest>

#include "Entries.h"
#include "Sandbox.h"
#include "platform/pictures/GalleryPictures.h"
#include "platform/pictures/PictureArena.h"
#include "platform/pictures/PictureStore.h"

namespace {

// 100 x 100 at 32 bits, with the block it takes in the store's memory.
const QSize Side(100, 100);
constexpr qint64 PictureBytes = 100 * 100 * 4 + 64;

// A folder of pictures, each of its own colour, read into a store as a load reads them.
struct Folder {
    Folder(int count, qint64 budget) : store(PictureArena::Create(budget), pool)
    {
        for (int i = 0; i < count; ++i) {
            paths << sandbox.Picture(QStringLiteral("p%1.bmp").arg(i), Side,
                                     QColor::fromHsv(i * 40, 255, 200));
            ReadBuffer buffer;
            store.Add(QFile::encodeName(paths.last()),
                      ReadPicture(QFile::encodeName(paths.last()), buffer, store.Target()));
        }
    }

    // The pictures in memory: the files are removed, so that the others paint blank.
    QList<int> InMemory()
    {
        for (const QString &path : std::as_const(paths))
            QFile::remove(path);
        // Wanted together, so that none makes room by pushing out another.
        for (int i = 0; i < paths.size(); ++i)
            store.Want(i);
        QList<int> shown;
        for (int i = 0; i < paths.size(); ++i) {
            if (!store.Pixels(i).isNull())
                shown << i;
        }
        return shown;
    }

    Sandbox sandbox;
    QStringList paths;
    QThreadPool pool;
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
    void changedFile_data();
    void changedFile();
    void keptScaledToTheBox_data();
    void keptScaledToTheBox();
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

    Folder folder(6, 3 * PictureBytes);
    for (int index : kept)
        folder.store.Keep(index);
    for (const QList<int> &paint : paints) {
        for (int index : paint)
            folder.store.Want(index);
        // Read again or not, each shows its own picture.
        for (int index : paint)
            QCOMPARE(folder.store.Pixels(index), ReadPictureFile(folder.paths[index]));
        QVERIFY(folder.store.Bytes() <= 3 * PictureBytes);
    }
    QCOMPARE(folder.InMemory(), inMemory);
}

void tst_PictureStore::changedFile_data()
{
    QTest::addColumn<QString>("change"); // a pattern for MakeEntries, after the file is removed
    QTest::addColumn<bool>("shown");

    QTest::newRow("another picture of the same size and kind") << "p0.bmp@100x100" << false;
    QTest::newRow("the same file, untouched") << "untouched" << true;
    QTest::newRow("gone") << "" << false;
    QTest::newRow("a folder") << "p0.bmp/" << false;
    QTest::newRow("a FIFO") << "p0.bmp|" << false;
    QTest::newRow("not a picture") << "p0.bmp!" << false;
    QTest::newRow("another size") << "p0.bmp@100x99" << false;
    QTest::newRow("shorter") << "shorter" << false;
}

void tst_PictureStore::changedFile()
{
    QFETCH(QString, change);
    QFETCH(bool, shown);

    Folder folder(1, 0); // nothing in memory: every paint reads the file
    const QString path = folder.paths[0];
    QCOMPARE(folder.store.Pixels(0).size(), Side);
    if (change == QLatin1String("untouched")) {
    } else if (change == QLatin1String("shorter")) {
        QVERIFY(::truncate(QFile::encodeName(path).constData(), QFileInfo(path).size() - 1) == 0);
    } else {
        QVERIFY(QFile::remove(path));
        if (!change.isEmpty())
            MakeEntries(folder.sandbox, {change});
    }
    const QImage pixels = folder.store.Pixels(0);
    QCOMPARE(!pixels.isNull(), shown);
    if (shown)
        QCOMPARE(pixels, ReadPictureFile(path));
    // Blank from then on, even when the picture comes back.
    if (!shown) {
        QFile::remove(path);
        QDir(folder.sandbox.Path()).rmdir(QStringLiteral("p0.bmp"));
        MakeEntries(folder.sandbox, {"p0.bmp@100x100"});
        QVERIFY(folder.store.Pixels(0).isNull());
    }
    QCOMPARE(folder.store.Size(0), Side);
}

void tst_PictureStore::keptScaledToTheBox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readByTheLoad"); // else left in the file, and read by a paint

    QTest::newRow("a bitmap read by the load") << "big.bmp" << true;
    QTest::newRow("a bitmap read by a paint") << "big.bmp" << false;
    QTest::newRow("a PNG icon read by the load") << "big.ico" << true;
    QTest::newRow("a PNG icon read by a paint") << "big.ico" << false;
}

void tst_PictureStore::keptScaledToTheBox()
{
    QFETCH(QString, name);
    QFETCH(bool, readByTheLoad);

    Sandbox sandbox;
    const QString path =
        sandbox.Picture(name, {200, 100}, Qt::red, name.endsWith(".ico") ? "PNG" : "BMP");
    QThreadPool pool;
    PictureStore store(PictureArena::Create(1024 * 1024), pool);
    store.SetBox({40, 40});
    ReadBuffer buffer;
    PictureRead read = ReadPicture(QFile::encodeName(path), buffer, store.Target());
    if (!readByTheLoad)
        read.pixels = QImage();
    store.Add(QFile::encodeName(path), std::move(read));
    QCOMPARE(store.State(0), readByTheLoad ? PictureState::InMemory : PictureState::LeftInFile);
    store.Want(0);
    const QImage kept = store.Pixels(0);
    QCOMPARE(store.State(0), PictureState::InMemory);
    QCOMPARE(kept.size(), QSize(40, 20));
    QCOMPARE(kept.pixel(20, 10), qRgb(255, 0, 0));
    QCOMPARE(store.Bytes(), 40 * 20 * 4 + 64);
}

QTEST_MAIN(tst_PictureStore)
#include "tst_picturestore.moc"
