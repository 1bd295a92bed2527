#include "platform/pictures/PictureScaler.h"

#include <algorithm>
#include <cmath>

namespace {

// The first source row or column of target row or column i.
qint64 Start(qint64 i, qint64 source, qint64 target)
{
    return i * source / target;
}

} // namespace

QSize FittedSize(QSize picture, QSize box)
{
    const int w = picture.width(), h = picture.height();
    if (w <= box.width() && h <= box.height())
        return picture;
    const double scale = std::max(0.0, std::min(double(box.width()) / w, double(box.height()) / h));
    return {std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale)))};
}

QSize DeviceSize(QSize logical, qreal ratio)
{
    return {int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio))};
}

QSize KeptSize(QSize picture, QSize painted)
{
    if (painted.width() >= picture.width() || painted.height() >= picture.height())
        return picture;
    return {std::max(1, painted.width()), std::max(1, painted.height())};
}

QImage::Format KeptFormat(QSize picture, QImage::Format format, QSize kept)
{
    return kept == picture ? format : QImage::Format_ARGB32_Premultiplied;
}

PictureScaler::PictureScaler(QImage &target, QSize source)
    : m_target(target), m_source(source), m_sums(size_t(target.width()) * 4),
      m_columns(size_t(target.width()) + 1)
{
    for (int X = 0; X <= target.width(); ++X)
        m_columns[size_t(X)] = int(Start(X, source.width(), target.width()));
}

void PictureScaler::Add(int y, const QRgb *row)
{
    const qint64 h = m_source.height(), th = m_target.height();
    // The last band whose first row is at or before y.
    const int band = int(((qint64(y) + 1) * th - 1) / h);
    if (band != m_band) {
        std::fill(m_sums.begin(), m_sums.end(), 0);
        m_band = band;
        m_rowsIn = 0;
    }
    const int w = m_source.width(), tw = m_target.width();
    // Most rows are opaque, and an opaque pixel is its own premultiplied value.
    quint32 alphas = 0xff000000u;
    for (int x = 0; x < w; ++x)
        alphas &= row[x];
    const bool opaque = alphas == 0xff000000u;
    quint64 *sum = m_sums.data();
    for (int X = 0; X < tw; ++X, sum += 4) {
        quint64 b = 0, g = 0, r = 0, a = 0;
        const int begin = m_columns[size_t(X)], end = m_columns[size_t(X) + 1];
        if (opaque) {
            for (int x = begin; x < end; ++x) {
                b += qBlue(row[x]);
                g += qGreen(row[x]);
                r += qRed(row[x]);
            }
            a = quint64(end - begin) * 255;
        } else {
            for (int x = begin; x < end; ++x) {
                const QRgb p = qPremultiply(row[x]);
                b += qBlue(p);
                g += qGreen(p);
                r += qRed(p);
                a += qAlpha(p);
            }
        }
        sum[0] += b;
        sum[1] += g;
        sum[2] += r;
        sum[3] += a;
    }
    if (++m_rowsIn == Start(band + 1, h, th) - Start(band, h, th))
        Emit();
}

void PictureScaler::Emit()
{
    const qint64 h = m_source.height(), th = m_target.height();
    const quint64 rows = quint64(Start(m_band + 1, h, th) - Start(m_band, h, th));
    auto *out = reinterpret_cast<QRgb *>(m_target.scanLine(m_band));
    const quint64 *sum = m_sums.data();
    quint64 divisor = 0, reciprocal = 0;
    for (int X = 0; X < m_target.width(); ++X, sum += 4) {
        const quint64 n = rows * quint64(m_columns[size_t(X) + 1] - m_columns[size_t(X)]);
        // A multiplication by 2^40 / n, rounded up, then a shift: exact while n < 2^16,
        // since a sum is less than 256 n. A division costs several times more.
        if (n != divisor) {
            divisor = n;
            reciprocal = n < 65536 ? ((quint64(1) << 40) + n - 1) / n : 0;
        }
        const auto mean = [n, reciprocal](quint64 s) {
            const quint64 total = s + n / 2;
            return int(reciprocal ? (total * reciprocal) >> 40 : total / n);
        };
        out[X] = qRgba(mean(sum[2]), mean(sum[1]), mean(sum[0]), mean(sum[3]));
    }
}

void PictureScaler::Scale(const QImage &from, QImage &to)
{
    PictureScaler scaler(to, from.size());
    std::vector<QRgb> row(size_t(from.width()));
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < from.width(); ++x)
            row[size_t(x)] = from.pixel(x, y);
        scaler.Add(y, row.data());
    }
}
