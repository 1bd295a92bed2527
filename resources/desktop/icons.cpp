// Writes the program's icon into an icon theme's folder tree: hicolor/NxN/apps/vistaro.png at
// each of the theme's sizes and hicolor/scalable/apps/vistaro.svg.

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QImage>

#include "resources/desktop/IconTheme.h"

// Exits with 2 for a wrong command line and 1 when reading or writing fails. The first failure
// ends the run, and files written before it stay.
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ART.xpm OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QImage art(QString::fromLocal8Bit(argv[1]));
    if (art.isNull()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const QDir theme(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/hicolor"));
    for (const int size : ThemeSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = theme.filePath(folder + QStringLiteral("/vistaro.png"));
        // The folder is made first because saving an image does not create it; mkpath also
        // succeeds when the folder is there already.
        if (!theme.mkpath(folder) || !ScaledArt(art, size).save(path, "PNG")) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(path));
            return 1;
        }
    }
    QFile svg(theme.filePath(QStringLiteral("scalable/apps/vistaro.svg")));
    // The flush is part of the test because QFile buffers what is written, so a full disk may show
    // only then.
    if (!theme.mkpath(QStringLiteral("scalable/apps")) || !svg.open(QIODevice::WriteOnly)
        || svg.write(ArtSvg(art).toUtf8()) < 0 || !svg.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], qPrintable(svg.fileName()));
        return 1;
    }
    return 0;
}
