#pragma once

#include <QImage>
#include <QSize>

// The size a picture is shown at in a box: its own when it fits, else scaled down into the box
// keeping its proportions, never below 1 pixel a side. An empty box holds any picture.
QSize FittedSize(QSize picture, QSize box);

// The format a picture scaled down is kept in: averaged colours need every bit of colour, and
// its alpha when it has one.
QImage::Format ScaledFormat(QImage::Format format);

// Scales from down into to, averaging the pixels each of to's covers.
void ScaleInto(const QImage &from, QImage &to);
