// The bitmaps decoded without Qt's reader come out exactly as Qt's reader gives them, and
// everything else is left to Qt's reader.

#include <QBuffer>
#include <QImageReader>
#include <QtTest>

#include "Bitmaps.h"
#include "Corpus.h"
#include "Sandbox.h"
#include "platform/pictures/PlainBitmap.h"

namespace {

QImage ReadWithQt(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// A bitmap written by Qt: 24 bits for RGB32, 8 for 256 colours, 4 for 16 or fewer.
QByteArray Written(QSize size, int colours, int seed)
{
    QImage image(size, colours ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (colours) {
        QList<QRgb> table;
        for (int c = 0; c < colours; ++c)
            table << qRgb(c * 7 + seed, 255 - c, (c * 31) & 0xff);
        image.setColorTable(table);
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int v = x * 5 + y * 11 + seed;
            if (colours)
                image.setPixel(x, y, uint(v % colours));
            else
                image.setPixel(x, y, qRgb(v & 0xff, (v >> 2) & 0xff, (x ^ y) & 0xff));
        }
    return Encoded(image);
}

// Format, size, colours and stored pixels alike. QImage's own comparison looks every index up
// in the colour table, which reads past it for the out-of-range indices of a damaged file.
bool SameImage(const QImage &a, const QImage &b)
{
    if (a.format() != b.format() || a.size() != b.size() || a.colorTable() != b.colorTable())
        return false;
    const qsizetype rowBytes = (qsizetype(a.width()) * a.depth() + 7) / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    }
    return true;
}

} // namespace

class tst_PlainBitmap : public QObject
{
    Q_OBJECT

private slots:
    void sameAsQt_data();
    void sameAsQt();
    void corpusAgreesWithQt_data();
    void corpusAgreesWithQt();
};

void tst_PlainBitmap::sameAsQt_data()
{
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<bool>("plain"); // decoded here, not left to Qt's reader

    QTest::newRow("24 bits, odd width") << Written({13, 7}, 0, 1) << true;
    QTest::newRow("8 bits") << Written({30, 9}, 256, 2) << true;
    QTest::newRow("8 bits, fewer colours used") << Written({5, 5}, 100, 3) << true;
    QTest::newRow("4 bits, odd width") << Written({11, 6}, 16, 4) << true;
    QTest::newRow("4 bits, top down") << TopDown(Written({9, 4}, 16, 5)) << true;
    QTest::newRow("24 bits, top down") << TopDown(Written({7, 3}, 0, 6)) << true;
    QTest::newRow("one pixel") << Written({1, 1}, 0, 7) << true;
    QTest::newRow("pixels cut short") << Written({20, 20}, 0, 8).chopped(10) << false;
    QTest::newRow("palette cut short") << Written({4, 4}, 256, 9).left(200) << false;
    QTest::newRow("header only") << Written({4, 4}, 0, 10).left(54) << false;
    QTest::newRow("not a bitmap") << QByteArray(100, 'x') << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_PlainBitmap::sameAsQt()
{
    QFETCH(QByteArray, bmp);
    QFETCH(bool, plain);
    const QImage mine = DecodePlainBitmap(bmp);
    QCOMPARE(!mine.isNull(), plain);
    if (plain)
        QVERIFY(SameImage(mine, ReadWithQt(bmp)));
}

void tst_PlainBitmap::corpusAgreesWithQt_data()
{
    SKIP_WITHOUT_CORPUS();
    QTest::addColumn<QString>("path");
    for (const QString sub : {"g", "q", "b"}) {
        const QDir dir(CorpusFolder(sub));
        for (const QString &name : dir.entryList({"*.bmp"}, QDir::Files))
            QTest::newRow(qPrintable(sub + "/" + name)) << dir.filePath(name);
    }
}

void tst_PlainBitmap::corpusAgreesWithQt()
{
    QFETCH(QString, path);
    // Whatever is decoded here must be what Qt's reader gives; the rest goes to it.
    const QByteArray bytes = ReadAll(path);
    const QImage mine = DecodePlainBitmap(bytes);
    if (!mine.isNull())
        QVERIFY(SameImage(mine, ReadWithQt(bytes)));
}

QTEST_MAIN(tst_PlainBitmap)
#include "tst_plainbitmap.moc"
