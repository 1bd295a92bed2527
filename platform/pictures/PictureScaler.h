#pragma once

#include <vector>

#include <QImage>
#include <QSize>

// The size a picture is shown at in a box: its own when it fits, else scaled down into the box
// keeping its proportions, never below 1 pixel a side.
QSize FittedSize(QSize picture, QSize box);
// A size in logical pixels as device pixels, at a screen's pixel ratio.
QSize DeviceSize(QSize logical, qreal ratio);
// The size of a picture's copy in memory when it is painted at painted, in device pixels:
// painted, but the picture's own when painted is no smaller on either side. A copy is never
// larger than the picture, nor larger than it is painted.
QSize KeptSize(QSize picture, QSize painted);
// The format of that copy: the picture's own at its own size, else the scaler's.
QImage::Format KeptFormat(QSize picture, QImage::Format format, QSize kept);

// Scales a picture given a row at a time, in either order, into a smaller one, as an area
// average: the target's pixel (X, Y) is the mean of the source pixels x in
// [X * w / tw, (X + 1) * w / tw) and y in [Y * h / th, (Y + 1) * h / th) (bounds rounded
// down), averaged premultiplied and rounded to the nearest. Holds one row band's sums, never
// the source picture.
class PictureScaler
{
public:
    // target: ARGB32_Premultiplied, no larger than source on either side.
    PictureScaler(QImage &target, QSize source);

    // Row y of the source, as non-premultiplied ARGB32. Rows come from the top down or from
    // the bottom up, each once.
    void Add(int y, const QRgb *row);

    // Scales a whole picture of any format.
    static void Scale(const QImage &from, QImage &to);

private:
    void Emit();

    QImage &m_target;
    const QSize m_source;
    std::vector<quint64> m_sums; // four a target pixel: blue, green, red, alpha
    std::vector<int> m_columns;  // the first source column of each target column, and the end
    int m_band = -1;             // the target row the sums are for
    int m_rowsIn = 0;            // of that band
};
