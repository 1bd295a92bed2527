#pragma once

#include <QImage>

#include "platform/gallery/TControl.h"

class GalleryPictures;

// The picture control: shows a picture and sizes itself to it when AutoSize is on.
class TImage : public TControl
{
public:
    explicit TImage(QObject *owner) : TControl(owner, {0, 0, 105, 105}) {}

    // The pixels; those of a gallery's picture are read again from its file when they are
    // not in memory, and are null when the file no longer gives the picture.
    QImage Picture() const;
    bool Empty() const { return !m_pictures && m_picture.isNull(); }
    // A picture of the control's own.
    void SetPicture(QImage picture);
    // The picture of a gallery's entry; the gallery's pictures must outlive the control or
    // give it another picture. Whoever gets the gallery's Arrived calls repaints its place.
    void SetPicture(GalleryPictures &pictures, int entry);
    // The gallery's entry it shows, -1 for none.
    int Entry() const { return m_entry; }
    QSize PictureSize() const;

    bool AutoSize() const { return m_autoSize; }
    // Setting it takes effect at once, also when it was on already: a non-empty picture gives
    // the control exactly its size, an empty one leaves the size as it is.
    void SetAutoSize(bool on);
    // Sizes the control to its picture when that fits in width x height, else scales the
    // picture down into that box keeping its proportions, never below 1 pixel a side; an empty
    // picture keeps the control's size.
    void FitPictureInto(int width, int height);

    void Prepare() const override;
    void ReadAhead() const override;
    void Paint(QPainter &painter) const override;
    bool Pending() const override;

private:
    void PictureChanged();
    // The size it is painted at, in device pixels.
    QSize PaintedSize() const;

    QImage m_picture;
    GalleryPictures *m_pictures = nullptr;
    int m_entry = -1;
    bool m_autoSize = false;
};
