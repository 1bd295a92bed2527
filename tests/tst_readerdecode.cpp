// Decoding with Qt's PNG reader: a whole picture as it was written, a cut one refused rather
// than shown with rows the file never set, and a size the reader cannot take refused.

#include <malloc.h>

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

#include "Bitmaps.h"
#include "platform/pictures/ReaderDecode.h"

namespace {

QImage Decode(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return DecodeWithReader(buffer, "png", QStringLiteral("test.png"),
                            [](QSize size, QImage::Format format) { return QImage(size, format); });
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

// A PNG's header claiming a size, then nothing.
QByteArray PngClaiming(quint32 width, quint32 height)
{
    QByteArray png = Encoded(QImage(1, 1, QImage::Format_RGB32), "PNG").left(33);
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    return png;
}

} // namespace

class tst_ReaderDecode : public QObject
{
    Q_OBJECT

private slots:
    // Memory handed out holds a pattern, so that pixels left unwritten cannot pass for cleared.
    void initTestCase() { mallopt(M_PERTURB, 0x55); }
    void cutDataIsRefused();
    void sizesTheReaderCannotTake_data();
    void sizesTheReaderCannotTake();
};

void tst_ReaderDecode::cutDataIsRefused()
{
    const QImage picture = Striped({96, 96});
    const QByteArray whole = Encoded(picture, "PNG");
    QCOMPARE(Decode(whole), picture);
    QVERIFY(Decode(whole.left(whole.size() / 2)).isNull());
}

void tst_ReaderDecode::sizesTheReaderCannotTake_data()
{
    QTest::addColumn<QByteArray>("png");

    QTest::newRow("no width") << PngClaiming(0, 4);
    QTest::newRow("no height") << PngClaiming(4, 0);
    QTest::newRow("beyond a 32-bit integer") << PngClaiming(0x80000000, 4);
    QTest::newRow("beyond the allocation limit") << PngClaiming(30000, 30000);
}

void tst_ReaderDecode::sizesTheReaderCannotTake()
{
    QFETCH(QByteArray, png);
    QVERIFY(Decode(png).isNull());
}

QTEST_MAIN(tst_ReaderDecode)
#include "tst_readerdecode.moc"
