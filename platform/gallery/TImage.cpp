#include "platform/gallery/TImage.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

void TImage::SetPicture(QImage picture)
{
    m_picture = std::move(picture);
    if (m_autoSize)
        SetAutoSize(true);
    Invalidate();
}

void TImage::SetAutoSize(bool on)
{
    m_autoSize = on;
    if (on && !Empty())
        SetSize(m_picture.width(), m_picture.height());
}

void TImage::FitPictureInto(int width, int height)
{
    if (Empty())
        return;
    const int w = m_picture.width(), h = m_picture.height();
    if (w <= width && h <= height) {
        SetSize(w, h);
        return;
    }
    const double scale = std::min(double(width) / w, double(height) / h);
    SetSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

void TImage::Paint(QPainter &painter) const
{
    if (Empty())
        return;
    if (BoundsRect().size() == m_picture.size()) {
        painter.drawImage(BoundsRect().topLeft(), m_picture);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(BoundsRect(), m_picture);
    painter.restore();
}
