#pragma once

#include <QImage>

#include "platform/gallery/TControl.h"

class PictureStore;

// The picture control: shows a picture and sizes itself to it when AutoSize is on.
class TImage : public TControl
{
public:
    explicit TImage(QObject *owner) : TControl(owner, {0, 0, 105, 105}) {}

    // The pixels; those of a picture in a store are read again from its file when they are
    // not in memory, and are null when the file no longer gives the picture.
    QImage Picture() const;
    bool Empty() const { return !m_store && m_picture.isNull(); }
    // A picture of the control's own.
    void SetPicture(QImage picture);
    // Picture index of store, which must outlive the control or give it another picture.
    void SetPicture(PictureStore &store, int index);
    QSize PictureSize() const;
    // Keeps a store's picture in memory for good, while the store's budget has room.
    void KeepInMemory() const;

    bool AutoSize() const { return m_autoSize; }
    // Setting it takes effect at once, also when it was on already: a non-empty picture gives
    // the control exactly its size, an empty one leaves the size as it is.
    void SetAutoSize(bool on);
    // Sizes the control to its picture when that fits in width x height, else scales the
    // picture down into that box keeping its proportions, never below 1 pixel a side; an empty
    // picture keeps the control's size.
    void FitPictureInto(int width, int height);

    void Prepare() const override;
    void Paint(QPainter &painter) const override;

private:
    void PictureChanged();

    QImage m_picture;
    PictureStore *m_store = nullptr;
    int m_index = -1;
    bool m_autoSize = false;
};
