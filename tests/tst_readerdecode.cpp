// Decoding with Qt's reader: pixels a file never sets are cleared, whichever way its rows are
// stored, and a size the reader cannot take is refused.

#include <malloc.h>

#include <limits>

#include <QBuffer>
#include <QtTest>

#include "Bitmaps.h"
#include "platform/pictures/ReaderDecode.h"

namespace {

QImage Decode(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return DecodeWithReader(buffer, "bmp", QStringLiteral("test.bmp"));
}

// A picture whose every row differs from the next.
QImage Striped(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(y * 2, 255 - y, x));
    return image;
}

} // namespace

class tst_ReaderDecode : public QObject
{
    Q_OBJECT

private slots:
    // Memory handed out holds a pattern, so that pixels left unwritten cannot pass for cleared.
    void initTestCase() { mallopt(M_PERTURB, 0x55); }
    void unwrittenRowsAreCleared_data();
    void unwrittenRowsAreCleared();
    void sizesTheReaderCannotTake_data();
    void sizesTheReaderCannotTake();
};

void tst_ReaderDecode::unwrittenRowsAreCleared_data()
{
    QTest::addColumn<bool>("topDown");

    QTest::newRow("stored from the bottom up") << false;
    QTest::newRow("stored from the top down") << true;
}

void tst_ReaderDecode::unwrittenRowsAreCleared()
{
    QFETCH(bool, topDown);

    const QImage picture = Striped({96, 96});
    const QByteArray whole = topDown ? TopDown(Encoded(picture)) : Encoded(picture);
    const int pixelsAt = qFromLittleEndian<quint32>(whole.constData() + 10);
    const int stride = (whole.size() - pixelsAt) / 96;
    // Half the rows: the top half of a picture stored from the top down, else the bottom half.
    const QImage image = Decode(whole.left(pixelsAt + 48 * stride));

    QCOMPARE(image.size(), picture.size());
    QImage expected(picture.size(), image.format());
    expected.fill(0);
    for (int y = topDown ? 0 : 48; y < (topDown ? 48 : 96); ++y)
        for (int x = 0; x < 96; ++x)
            expected.setPixel(x, y, picture.pixel(x, y));
    QCOMPARE(image, expected);
}

void tst_ReaderDecode::sizesTheReaderCannotTake_data()
{
    QTest::addColumn<QByteArray>("bmp");

    constexpr qint32 intMin = std::numeric_limits<qint32>::min();
    QTest::newRow("a height of the least 32-bit integer") << BitmapClaiming(4, intMin, 24, 0, 64);
    QTest::newRow("no width") << BitmapClaiming(0, 4, 24, 0, 64);
    QTest::newRow("a negative width") << BitmapClaiming(-4, 4, 24, 0, 64);
    QTest::newRow("no height") << BitmapClaiming(4, 0, 24, 0, 64);
}

void tst_ReaderDecode::sizesTheReaderCannotTake()
{
    QFETCH(QByteArray, bmp);
    QVERIFY(Decode(bmp).isNull());
}

QTEST_MAIN(tst_ReaderDecode)
#include "tst_readerdecode.moc"
