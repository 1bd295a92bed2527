// Scaling a picture down as an area average, row by row: every source pixel counts, its alpha
// too, wherever it lies in its row.

#include <QtTest>

#include "platform/pictures/PictureScaler.h"

namespace {

// The mean of the source pixels that target pixel (X, Y) covers, premultiplied, rounded to the
// nearest: worked out here with no shortcut, from the rule the scaler promises.
QRgb Mean(const QImage &source, QSize target, int X, int Y)
{
    const int w = source.width(), h = source.height();
    const int x0 = X * w / target.width(), x1 = (X + 1) * w / target.width();
    const int y0 = Y * h / target.height(), y1 = (Y + 1) * h / target.height();
    double b = 0, g = 0, r = 0, a = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const QRgb p = qPremultiply(source.pixel(x, y));
            b += qBlue(p), g += qGreen(p), r += qRed(p), a += qAlpha(p);
        }
    }
    const double n = double(x1 - x0) * (y1 - y0);
    const auto round = [n](double sum) { return int(std::floor(sum / n + 0.5)); };
    return qRgba(round(r), round(g), round(b), round(a));
}

} // namespace

class tst_PictureScaler : public QObject
{
    Q_OBJECT

private slots:
    void areaAverage_data();
    void areaAverage();
};

void tst_PictureScaler::areaAverage_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QPoint>("clear"); // the column (x) and row (y) left transparent, -1: none

    QTest::newRow("opaque") << QSize(8, 8) << QSize(4, 4) << QPoint(-1, -1);
    QTest::newRow("the last column transparent") << QSize(8, 8) << QSize(4, 4) << QPoint(7, -1);
    QTest::newRow("the first column transparent") << QSize(8, 8) << QSize(4, 4) << QPoint(0, -1);
    QTest::newRow("the last row transparent") << QSize(8, 8) << QSize(4, 4) << QPoint(-1, 7);
    QTest::newRow("uneven bands, the last column transparent")
        << QSize(7, 5) << QSize(3, 2) << QPoint(6, -1);
}

void tst_PictureScaler::areaAverage()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(QPoint, clear);

    QImage picture(source, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            picture.setPixel(
                x, y,
                qRgba(40 + 20 * x, 200 - 30 * y, 90, x == clear.x() || y == clear.y() ? 0 : 255));
    QImage scaled(target, QImage::Format_ARGB32_Premultiplied);
    PictureScaler::Scale(picture, scaled);
    for (int Y = 0; Y < target.height(); ++Y) {
        const auto *row = reinterpret_cast<const QRgb *>(scaled.constScanLine(Y));
        for (int X = 0; X < target.width(); ++X)
            QCOMPARE(row[X], Mean(picture, target, X, Y));
    }
}

QTEST_GUILESS_MAIN(tst_PictureScaler)
#include "tst_picturescaler.moc"
