/*
 * Shows either an image held by the control or an entry of a gallery's pictures, and can size the
 * control to it. Setting one source clears the other, so m_pictures alone decides where pixels and
 * size come from. Prepare, ReadAhead and Paint ask for the same entry at the same device size.
 */
#include "platform/gallery/TImage.h"

#include <QPainter>

#include "platform/gallery/TScrollBox.h"
#include "platform/pictures/GalleryPictures.h"
#include "platform/pictures/PictureScaler.h"

QImage TImage::Picture() const
{
    return m_pictures ? m_pictures->Pixels(m_entry, PaintedSize()) : m_picture;
}

QSize TImage::PaintedSize() const
{
    return DeviceSize(BoundsRect().size(), Parent() ? Parent()->devicePixelRatioF() : 1.0);
}

QSize TImage::PictureSize() const
{
    return m_pictures ? m_pictures->Size(m_entry) : m_picture.size();
}

void TImage::SetPicture(QImage picture)
{
    m_picture = std::move(picture);
    m_pictures = nullptr;
    m_entry = -1;
    PictureChanged();
}

void TImage::SetPicture(GalleryPictures &pictures, int entry)
{
    m_picture = QImage();
    m_pictures = &pictures;
    m_entry = entry;
    PictureChanged();
}

void TImage::PictureChanged()
{
    if (m_autoSize)
        SetAutoSize(true);
    // SetSize repaints only when the size changes, so a new picture of equal size needs this call.
    Invalidate();
}

void TImage::SetAutoSize(bool on)
{
    m_autoSize = on;
    if (on && !Empty()) {
        const QSize size = PictureSize();
        SetSize(size.width(), size.height());
    }
}

void TImage::FitPictureInto(int width, int height)
{
    if (Empty())
        return;
    const QSize fitted = FittedSize(PictureSize(), {width, height});
    // AutoSize stays as it was: when on, the next picture set overrides this fitted size.
    SetSize(fitted.width(), fitted.height());
}

void TImage::Prepare() const
{
    if (m_pictures)
        m_pictures->Want(m_entry, PaintedSize());
}

void TImage::ReadAhead() const
{
    if (m_pictures)
        m_pictures->ReadAhead(m_entry, PaintedSize());
}

bool TImage::Pending() const
{
    return m_pictures && m_pictures->Pending(m_entry);
}

void TImage::Paint(QPainter &painter) const
{
    const QImage picture = Picture();
    // A picture whose file changed since the load shows nothing, at the place it had.
    if (picture.isNull())
        return;
    // Logical size against image pixels: at ratio 2, a 200 x 160 image for a 100 x 80 control goes
    // through the scaled drawing below.
    if (BoundsRect().size() == picture.size()) {
        painter.drawImage(BoundsRect().topLeft(), picture);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(BoundsRect(), picture);
    painter.restore();
}
