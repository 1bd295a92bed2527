// Decoding ahead on a pool: the same pictures, in list order, as reading them one by one.

#include <QtTest>

#include "Sandbox.h"
#include "platform/pictures/PictureDecoder.h"
#include "platform/pictures/PictureFile.h"

class tst_PictureDecoder : public QObject
{
    Q_OBJECT

private slots:
    void sameAsReadingInOrder_data();
    void sameAsReadingInOrder();
    void stopsEarly();
    void ready_data();
    void ready();
};

void tst_PictureDecoder::sameAsReadingInOrder_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<QList<int>>("taken"); // the indices taken, rising; empty: all
    QTest::newRow("one thread reads in Take") << 1 << QList<int>{};
    QTest::newRow("a pool of four") << 4 << QList<int>{};
    QTest::newRow("a pool of four, entries skipped") << 4 << QList<int>{0, 3, 4, 30, 99};
}

void tst_PictureDecoder::sameAsReadingInOrder()
{
    QFETCH(int, threads);
    QFETCH(QList<int>, taken);

    Sandbox sandbox;
    std::vector<QString> paths;
    for (int i = 0; i < 100; ++i) {
        const QString name = QStringLiteral("p%1.bmp").arg(i);
        // Every seventh entry is damaged, every thirteenth must not be opened at all.
        if (i % 13 == 5)
            paths.emplace_back();
        else
            paths.push_back(sandbox.Picture(name, i % 7 == 3 ? QSize() : QSize(5 + i, 3 + i % 11),
                                            QColor::fromHsv(i * 3, 200, 200)));
    }
    if (taken.isEmpty())
        for (int i = 0; i < 100; ++i)
            taken << i;

    PictureDecoder decoder(paths, threads);
    for (int index : taken) {
        const QImage expected = paths[index].isEmpty() ? QImage() : ReadPictureFile(paths[index]);
        QCOMPARE(decoder.Take(index), expected);
    }
}

void tst_PictureDecoder::stopsEarly()
{
    Sandbox sandbox;
    std::vector<QString> paths;
    for (int i = 0; i < 500; ++i)
        paths.push_back(sandbox.Picture(QStringLiteral("p%1.bmp").arg(i), {64, 64}));
    // Destroyed after one picture: the work not started is dropped, the rest finished.
    PictureDecoder decoder(paths, 8);
    QCOMPARE(decoder.Take(0).size(), QSize(64, 64));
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
    PictureDecoder decoder(paths, threads);
    if (ready)
        QTRY_VERIFY(decoder.Ready(0) && decoder.Ready(1));
    else
        QVERIFY(!decoder.Ready(0) && !decoder.Ready(1));
    QCOMPARE(decoder.Take(0).size(), QSize(8, 8));
    QCOMPARE(decoder.Take(1).size(), QSize(9, 9));
}

QTEST_MAIN(tst_PictureDecoder)
#include "tst_picturedecoder.moc"
