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
    if (box.isEmpty() || (w <= box.width() && h <= box.height()))
        return picture;
    const double scale = std::min(double(box.width()) / w, double(box.height()) / h);
    return {std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale)))};
}

PictureScaler::PictureScaler(QImage &target, QSize source)
    : m_target(target), m_source(source), m_sums(size_t(target.width()) * 4)
{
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
    const qint64 w = m_source.width(), tw = m_target.width();
    quint64 *sum = m_sums.data();
    for (qint64 x = 0, X = 0; X < tw; ++X, sum += 4) {
        const qint64 end = Start(X + 1, w, tw);
        for (; x < end; ++x) {
            const QRgb p = qPremultiply(row[x]);
            sum[0] += qBlue(p);
            sum[1] += qGreen(p);
            sum[2] += qRed(p);
            sum[3] += qAlpha(p);
        }
    }
    if (++m_rowsIn == Start(band + 1, h, th) - Start(band, h, th))
        Emit();
}

void PictureScaler::Emit()
{
    const qint64 w = m_source.width(), tw = m_target.width();
    const qint64 h = m_source.height(), th = m_target.height();
    const quint64 rows = quint64(Start(m_band + 1, h, th) - Start(m_band, h, th));
    auto *out = reinterpret_cast<QRgb *>(m_target.scanLine(m_band));
    const quint64 *sum = m_sums.data();
    for (qint64 X = 0; X < tw; ++X, sum += 4) {
        const quint64 n = rows * quint64(Start(X + 1, w, tw) - Start(X, w, tw));
        const auto mean = [n](quint64 s) { return int((s + n / 2) / n); };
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
