#include "platform/pictures/PictureScaler.h"

#include <algorithm>
#include <cmath>

namespace {

// The first source row or column of target row or column i.
qint64 Start(qint64 i, qint64 source, qint64 target)
{
    // 10 rows into 3 start at 0, 3 and 6, and i = 3 gives the end, 10. No span is empty while the
    // target is no larger than the source.
    return i * source / target;
}

// Rows a column's sums hold before they are folded into the band's: 255 * 257 fits 16 bits.
constexpr int FoldRows = 257;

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

PictureScaler::PictureScaler(QImage &target, QSize source, Input input)
    : m_target(target), m_source(source), m_input(input),
      m_pixelBytes(input == Input::Bgr24 ? 3 : 4), m_sums(size_t(target.width()) * 4),
      m_columns(size_t(source.width()) * size_t(m_pixelBytes)), m_bounds(size_t(target.width()) + 1)
{
    for (int X = 0; X <= target.width(); ++X)
        m_bounds[size_t(X)] = int(Start(X, source.width(), target.width()));
}

void PictureScaler::Add(int y, const QRgb *row)
{
    Q_ASSERT(m_input == Input::Argb32);
    // Most rows are opaque, and an opaque pixel is its own premultiplied value.
    const int w = m_source.width();
    quint32 alphas = 0xff000000u;
    for (int x = 0; x < w; ++x)
        alphas &= row[x];
    if (alphas != 0xff000000u) {
        m_premultiplied.resize(size_t(w));
        for (int x = 0; x < w; ++x)
            m_premultiplied[size_t(x)] = qPremultiply(row[x]);
        row = m_premultiplied.data();
    }
    AddBytes(y, reinterpret_cast<const uchar *>(row));
}

void PictureScaler::Add(int y, const uchar *row)
{
    Q_ASSERT(m_input != Input::Argb32);
    AddBytes(y, row);
}

void PictureScaler::AddBytes(int y, const uchar *row)
{
    const qint64 h = m_source.height(), th = m_target.height();
    // The last band whose first row is at or before y.
    const int band = int(((qint64(y) + 1) * th - 1) / h);
    if (band != m_band) {
        std::fill(m_sums.begin(), m_sums.end(), 0);
        // Left by a band that never ended.
        if (m_unfolded)
            std::fill(m_columns.begin(), m_columns.end(), 0);
        m_band = band;
        m_rowsIn = 0;
        m_unfolded = 0;
    }
    // Byte by byte, whatever the layout: a loop the compiler does many bytes at a time.
    quint16 *columns = m_columns.data();
    const size_t n = m_columns.size();
    for (size_t i = 0; i < n; ++i)
        columns[i] += row[i];
    ++m_unfolded;
    if (++m_rowsIn == Start(band + 1, h, th) - Start(band, h, th)) {
        Fold();
        Emit();
    } else if (m_unfolded == FoldRows) {
        Fold();
    }
}

void PictureScaler::Fold()
{
    // Where blue, green, red and alpha lie among a pixel's bytes.
    const bool argb = m_input == Input::Argb32;
    const bool wordOrder = argb && Q_BYTE_ORDER == Q_BIG_ENDIAN;
    const int blue = wordOrder ? 3 : 0, green = wordOrder ? 2 : 1, red = wordOrder ? 1 : 2,
              alpha = wordOrder ? 0 : 3;
    const quint16 *columns = m_columns.data();
    quint64 *sum = m_sums.data();
    for (int X = 0; X < m_target.width(); ++X, sum += 4) {
        const int begin = m_bounds[size_t(X)], end = m_bounds[size_t(X) + 1];
        quint64 b = 0, g = 0, r = 0, a = 0;
        for (const quint16 *p = columns + qsizetype(begin) * m_pixelBytes,
                           *last = columns + qsizetype(end) * m_pixelBytes;
             p != last; p += m_pixelBytes) {
            b += p[blue];
            g += p[green];
            r += p[red];
            if (argb)
                a += p[alpha];
        }
        sum[0] += b;
        sum[1] += g;
        sum[2] += r;
        sum[3] += argb ? a : quint64(end - begin) * quint64(m_unfolded) * 255;
    }
    std::fill(m_columns.begin(), m_columns.end(), 0);
    m_unfolded = 0;
}

void PictureScaler::Emit()
{
    const qint64 h = m_source.height(), th = m_target.height();
    const quint64 rows = quint64(Start(m_band + 1, h, th) - Start(m_band, h, th));
    auto *out = reinterpret_cast<QRgb *>(m_target.scanLine(m_band));
    const quint64 *sum = m_sums.data();
    quint64 divisor = 0, reciprocal = 0;
    for (int X = 0; X < m_target.width(); ++X, sum += 4) {
        const quint64 n = rows * quint64(m_bounds[size_t(X) + 1] - m_bounds[size_t(X)]);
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
    // A bitmap's own formats, row by row as they are; any other a pixel at a time.
    if (from.format() == QImage::Format_RGB32 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        PictureScaler scaler(to, from.size(), Input::Bgrx32);
        for (int y = 0; y < from.height(); ++y)
            scaler.Add(y, from.constScanLine(y));
        return;
    }
    PictureScaler scaler(to, from.size());
    if (from.format() == QImage::Format_ARGB32) {
        for (int y = 0; y < from.height(); ++y)
            scaler.Add(y, reinterpret_cast<const QRgb *>(from.constScanLine(y)));
        return;
    }
    std::vector<QRgb> row(size_t(from.width()));
    for (int y = 0; y < from.height(); ++y) {
        for (int x = 0; x < from.width(); ++x)
            row[size_t(x)] = from.pixel(x, y);
        scaler.Add(y, row.data());
    }
}
