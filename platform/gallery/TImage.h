#pragma once

#include <QImage>

#include "platform/gallery/TControl.h"

// The picture control: shows a picture and sizes itself to it when AutoSize is on.
class TImage : public TControl
{
public:
    explicit TImage(QObject *owner) : TControl(owner, {0, 0, 105, 105}) {}

    const QImage &Picture() const { return m_picture; }
    bool Empty() const { return m_picture.isNull(); }
    void SetPicture(QImage picture);

    bool AutoSize() const { return m_autoSize; }
    // Setting it takes effect at once, also when it was on already: a non-empty picture gives
    // the control exactly its size, an empty one leaves the size as it is.
    void SetAutoSize(bool on);
    // Sizes the control to its picture when that fits in width x height, else scales the
    // picture down into that box keeping its proportions, never below 1 pixel a side; an empty
    // picture keeps the control's size.
    void FitPictureInto(int width, int height);

    void Paint(QPainter &painter) const override;

private:
    QImage m_picture;
    bool m_autoSize = false;
};
