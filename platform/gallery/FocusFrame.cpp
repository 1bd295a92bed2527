/*
 * Computes contrast from relative luminance and uses it to choose the colour of a one-pixel frame.
 */
#include "platform/gallery/FocusFrame.h"

#include <cmath>

#include <QPainter>

namespace {

double Luminance(QColor c)
{
    // Undoes the sRGB curve, because the weights below apply to linear light.
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor Mix(QColor from, QColor to, double t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t));
}

constexpr double Wanted = 3.0;

} // namespace

double ContrastRatio(QColor a, QColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter; black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void DrawFocusFrame(QPainter &painter, QRect rect, QColor highlight, QColor background)
{
    // Black or white, whichever stands out more, reaches 4.5 : 1 on any background.
    const QColor extreme =
        ContrastRatio(Qt::black, background) > ContrastRatio(Qt::white, background)
            ? QColor(Qt::black)
            : QColor(Qt::white);
    QColor colour = highlight;
    // Each step mixes from the highlight, not from the last mixture, so step 10 is the pure
    // extreme.
    for (int step = 1; step <= 10 && ContrastRatio(colour, background) < Wanted; ++step)
        colour = Mix(highlight, extreme, step / 10.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel more than the rectangle's width and height, which would
    // fall outside rect.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}
