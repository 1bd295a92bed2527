#include "Fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>

namespace {

QImage MakePicture(QRandomGenerator &random, int index, int minSide, int maxSide)
{
    const int w = minSide + int(random.bounded(maxSide - minSide + 1));
    const int h = minSide + int(random.bounded(maxSide - minSide + 1));
    const int kind = index % 3; // 4, 8 or 24 bits per pixel
    QImage image(w, h, kind == 2 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (kind < 2) {
        const int colours = kind == 0 ? 16 : 256;
        QList<QRgb> table;
        for (int c = 0; c < colours; ++c)
            table << qRgb(int(random.bounded(256)), int(random.bounded(256)), c);
        image.setColorTable(table);
    }
    // A gradient with the index folded in, so that no two pictures are alike.
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int v = (x * 7 + y * 13 + index * 31) & 0xff;
            if (kind == 2)
                reinterpret_cast<QRgb *>(line)[x] = qRgb(v, (v + index) & 0xff, (x ^ y) & 0xff);
            else
                line[x] = uchar(kind == 0 ? v % 16 : v);
        }
    }
    return image;
}

QString Make(const QString &root, const QString &name, int count, int minSide, int maxSide)
{
    const QString folder = QDir(root).filePath(QStringLiteral("%1-%2").arg(name).arg(count));
    const QString done = QDir(folder).filePath(QStringLiteral(".complete"));
    if (QFile::exists(done))
        return folder;
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return {};
    QRandomGenerator random(20261222u + quint32(count));
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("pic%1.bmp").arg(i));
        if (!MakePicture(random, i, minSide, maxSide).save(path, "BMP"))
            return {};
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly) ? folder : QString();
}

} // namespace

QString Fixture::Varied(const QString &root, int count)
{
    return Make(root, QStringLiteral("varied"), count, 16, 256);
}

QString Fixture::Small(const QString &root, int count)
{
    return Make(root, QStringLiteral("small"), count, 8, 24);
}
