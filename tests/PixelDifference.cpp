/*
 * Two comparisons of pictures for tests, one on decoded pixels and one on what a window shows.
 * Both walk the expected picture row by row, count the wrong pixels and keep the text of the first
 * alone, so a picture that is wrong everywhere still gives one short message. The first refuses
 * pictures of unequal size; the second reads a region of a larger screen picture and works out the
 * blended colour itself.
 */
#include "PixelDifference.h"

#include <cstdlib>

QString PixelDifference(const QImage &decoded, const QImage &expected)
{
    // Both pictures are indexed by the size of expected below, so a smaller decoded picture would
    // be read past its end without this return.
    if (decoded.size() != expected.size())
        return QStringLiteral("%1 x %2, not %3 x %4")
            .arg(decoded.width())
            .arg(decoded.height())
            .arg(expected.width())
            .arg(expected.height());
    // Only decoded is converted; expected must already hold 32-bit ARGB, since its lines are read
    // as QRgb as they are.
    const QImage got = decoded.convertToFormat(QImage::Format_ARGB32);
    qint64 wrong = 0;
    QString first;
    for (int y = 0; y < expected.height(); ++y) {
        const auto *g = reinterpret_cast<const QRgb *>(got.constScanLine(y));
        const auto *e = reinterpret_cast<const QRgb *>(expected.constScanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            const bool same = qAlpha(e[x]) == 0 ? qAlpha(g[x]) == 0 : g[x] == e[x];
            if (same)
                continue;
            if (wrong++ == 0)
                first = QStringLiteral("(%1, %2) is %3, not %4")
                            .arg(x)
                            .arg(y)
                            .arg(g[x], 8, 16, QLatin1Char('0'))
                            .arg(e[x], 8, 16, QLatin1Char('0'));
        }
    }
    if (wrong == 0)
        return {};
    return QStringLiteral("%1 of %2 pixels wrong, the first at %3")
        .arg(wrong)
        .arg(qint64(expected.width()) * expected.height())
        .arg(first);
}

QString PaintedDifference(const QImage &screen, QPoint at, const QImage &expected, QRgb background)
{
    qint64 wrong = 0;
    QString first;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb e = expected.pixel(x, y);
            const int a = qAlpha(e);
            // Adding 127 before dividing rounds to the nearest level: 200 over 100 at alpha 128
            // gives 38427 / 255 = 150.
            auto over = [a](int colour, int back) {
                return (colour * a + back * (255 - a) + 127) / 255;
            };
            const QRgb want =
                qRgb(over(qRed(e), qRed(background)), over(qGreen(e), qGreen(background)),
                     over(qBlue(e), qBlue(background)));
            const QRgb got = screen.pixel(at + QPoint(x, y));
            const int slack = a == 0 || a == 255 ? 0 : 1;
            if (std::abs(qRed(got) - qRed(want)) <= slack
                && std::abs(qGreen(got) - qGreen(want)) <= slack
                && std::abs(qBlue(got) - qBlue(want)) <= slack)
                continue;
            if (wrong++ == 0)
                first = QStringLiteral("(%1, %2) shows %3, not %4")
                            .arg(x)
                            .arg(y)
                            .arg(got & 0xffffff, 6, 16, QLatin1Char('0'))
                            .arg(want & 0xffffff, 6, 16, QLatin1Char('0'));
        }
    }
    if (wrong == 0)
        return {};
    return QStringLiteral("%1 pixels wrong, the first at %2").arg(wrong).arg(first);
}
