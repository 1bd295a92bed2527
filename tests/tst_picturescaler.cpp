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

// How the rows are given: a picture to Scale, or a bitmap's stored bytes, 3 or 4 a pixel.
enum class Rows { Argb32, Rgb32, Bgr24, Bgrx32 };

// The picture scaled. Stored rows go from the bottom up, as a bitmap holds them, the fourth
// byte of each pixel unused and given a value of its own.
QImage Scaled(const QImage &picture, QSize target, Rows rows)
{
    QImage scaled(target, QImage::Format_ARGB32_Premultiplied);
    if (rows == Rows::Argb32 || rows == Rows::Rgb32) {
        PictureScaler::Scale(
            rows == Rows::Argb32 ? picture : picture.convertToFormat(QImage::Format_RGB32), scaled);
        return scaled;
    }
    const int bytes = rows == Rows::Bgr24 ? 3 : 4;
    const auto input =
        rows == Rows::Bgr24 ? PictureScaler::Input::Bgr24 : PictureScaler::Input::Bgrx32;
    PictureScaler scaler(scaled, picture.size(), input);
    std::vector<uchar> row(size_t(picture.width() * bytes));
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            uchar *out = row.data() + x * bytes;
            out[0] = uchar(qBlue(p)), out[1] = uchar(qGreen(p)), out[2] = uchar(qRed(p));
            if (bytes == 4)
                out[3] = 0x5a;
        }
        scaler.Add(y, row.data());
    }
    return scaled;
}

} // namespace

Q_DECLARE_METATYPE(Rows)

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
    QTest::addColumn<Rows>("rows");

    const QPoint none(-1, -1);
    QTest::newRow("opaque") << QSize(8, 8) << QSize(4, 4) << none << Rows::Argb32;
    QTest::newRow("the last column transparent")
        << QSize(8, 8) << QSize(4, 4) << QPoint(7, -1) << Rows::Argb32;
    QTest::newRow("the first column transparent")
        << QSize(8, 8) << QSize(4, 4) << QPoint(0, -1) << Rows::Argb32;
    QTest::newRow("the last row transparent")
        << QSize(8, 8) << QSize(4, 4) << QPoint(-1, 7) << Rows::Argb32;
    QTest::newRow("uneven bands, the last column transparent")
        << QSize(7, 5) << QSize(3, 2) << QPoint(6, -1) << Rows::Argb32;
    QTest::newRow("a band of more rows than a column's sums hold")
        << QSize(3, 600) << QSize(1, 2) << none << Rows::Argb32;
    QTest::newRow("stored, 3 bytes a pixel") << QSize(7, 5) << QSize(3, 2) << none << Rows::Bgr24;
    QTest::newRow("stored, 4 bytes a pixel") << QSize(8, 5) << QSize(3, 2) << none << Rows::Bgrx32;
    QTest::newRow("stored, 3 bytes a pixel, a tall band")
        << QSize(3, 600) << QSize(2, 1) << none << Rows::Bgr24;
    QTest::newRow("RGB32, as a bitmap's copy is kept")
        << QSize(7, 5) << QSize(3, 2) << none << Rows::Rgb32;
}

void tst_PictureScaler::areaAverage()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(QPoint, clear);
    QFETCH(Rows, rows);

    QImage picture(source, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            picture.setPixel(
                x, y,
                qRgba(40 + 20 * x, 200 - 30 * y, 90, x == clear.x() || y == clear.y() ? 0 : 255));
    const QImage scaled = Scaled(picture, target, rows);
    for (int Y = 0; Y < target.height(); ++Y) {
        const auto *row = reinterpret_cast<const QRgb *>(scaled.constScanLine(Y));
        for (int X = 0; X < target.width(); ++X)
            QCOMPARE(row[X], Mean(picture, target, X, Y));
    }
}

QTEST_GUILESS_MAIN(tst_PictureScaler)
#include "tst_picturescaler.moc"
