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
    // How the source's rows are laid out: ARGB32, not premultiplied; or an opaque picture's
    // blue, green and red bytes, 3 a pixel or 4 with the fourth unused, as a bitmap stores
    // them. An opaque row is added as it is, with no pixel converted.
    enum class Input { Argb32, Bgr24, Bgrx32 };

    // target: ARGB32_Premultiplied, no larger than source on either side.
    PictureScaler(QImage &target, QSize source, Input input = Input::Argb32);

    // Row y of the source, in the input's layout, ARGB32 as QRgb. Rows come from the top down
    // or from the bottom up, each once.
    void Add(int y, const QRgb *row);
    void Add(int y, const uchar *row);

    // Scales a whole picture of any format.
    static void Scale(const QImage &from, QImage &to);

private:
    void AddBytes(int y, const uchar *row);
    void Fold(); // the columns' sums into the band's
    void Emit();

    QImage &m_target;
    const QSize m_source;
    const Input m_input;
    const int m_pixelBytes;
    std::vector<quint64> m_sums;       // four a target pixel: blue, green, red, alpha
    std::vector<quint16> m_columns;    // the row bytes added since the last fold, summed
    std::vector<int> m_bounds;         // the first source column of each target column, and the end
    std::vector<QRgb> m_premultiplied; // a row with alpha, premultiplied before it is added
    int m_band = -1;                   // the target row the sums are for
    int m_rowsIn = 0;                  // of that band
    int m_unfolded = 0;                // rows in m_columns
};
