/*
 * Turns pixel art into the two forms an icon theme takes: square images of a given size, and SVG
 * text. Both functions first convert the art to 32-bit ARGB, so that pixels are read alike
 * whatever its format.
 */
#include "resources/desktop/IconTheme.h"

#include <map>

#include <QTextStream>

QImage ScaledArt(const QImage &art, int size)
{
    const QImage source = art.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        // The centre of pixel y, in whole numbers: from 32 rows to 48, rows 0, 1, 2 and 3 take the
        // art's rows 0, 1, 1 and 2.
        const int sy = (2 * y + 1) * source.height() / (2 * size);
        for (int x = 0; x < size; ++x)
            out.setPixel(x, y, source.pixel((2 * x + 1) * source.width() / (2 * size), sy));
    }
    return out;
}

QString ArtSvg(const QImage &art)
{
    const QImage source = art.convertToFormat(QImage::Format_ARGB32);
    // Runs of one colour along each row, gathered per colour so that each is one path.
    std::map<QRgb, QString> paths;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width();) {
            const QRgb colour = source.pixel(x, y);
            int end = x + 1;
            while (end < source.width() && source.pixel(end, y) == colour)
                ++end;
            // A run of 4 pixels from (3, 5) becomes M3 5h4v1h-4z, a closed rectangle one pixel
            // high.
            if (qAlpha(colour) != 0)
                paths[colour] += QStringLiteral("M%1 %2h%3v1h-%3z").arg(x).arg(y).arg(end - x);
            x = end;
        }
    }
    QString svg;
    QTextStream out(&svg);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << source.width() << "\" height=\""
        << source.height() << "\" viewBox=\"0 0 " << source.width() << ' ' << source.height()
        << "\" shape-rendering=\"crispEdges\">\n";
    for (const auto &[colour, path] : paths) {
        // The art's pixels are opaque or transparent, as an XPM's are.
        out << "<path fill=\"" << QColor(colour).name() << "\" d=\"" << path << "\"/>\n";
    }
    out << "</svg>\n";
    return svg;
}
