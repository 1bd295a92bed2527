/*
 * Builds fonts sized in pixels and turns point sizes into pixels.
 */
#include "platform/controls/Fonts.h"

#include <QApplication>

QFont PixelFont(const QString &family, int pixelHeight, bool bold)
{
    QFont font = QApplication::font();
    if (family != QLatin1String("System"))
        font.setFamily(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

int PointsToPixels(int points)
{
    // 72.0 keeps the fraction for qRound: 10 points give 16.67, so 17.
    return qRound(points * 120 / 72.0);
}
