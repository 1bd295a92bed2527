#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The forms were laid out at 120 pixels per inch, a few at 96. A pixel of the 120-ppi design
// is one logical pixel here, so a 96-ppi form grows by 120/96, positions, sizes and fonts, as
// the old platform grew it on a 120-ppi screen; high-DPI screens scale everything further
// through the device pixel ratio.
class FormScale
{
public:
    explicit constexpr FormScale(int designPpi) : m_designPpi(designPpi) {}

    // Logical pixels of a length in design pixels, to the nearest.
    int Of(int designPixels) const;
    QSize Of(QSize designSize) const;
    // Its edges are scaled, so that controls that touch in the design still touch.
    QRect Of(const QRect &designRect) const;

    // Scales a form built from its stored definition: its size, the place and size of every
    // control of the definition, and every font in pixels that the form or a control has
    // been given.
    void Apply(QWidget &form) const;

private:
    int m_designPpi;
};
