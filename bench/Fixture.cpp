#include "Fixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSize>

namespace {

struct Shape {
    QSize least, most;
    bool trueColourOnly = false;
};

QImage MakePicture(QRandomGenerator &random, int index, const Shape &shape)
{
    const int w =
        shape.least.width() + int(random.bounded(shape.most.width() - shape.least.width() + 1));
    const int h =
        shape.least.height() + int(random.bounded(shape.most.height() - shape.least.height() + 1));
    const int kind = shape.trueColourOnly ? 2 : index % 3; // 4, 8 or 24 bits per pixel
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

QString Make(const QString &root, const QString &name, int count, const Shape &shape)
{
    const QString folder = QDir(root).filePath(QStringLiteral("%1-%2").arg(name).arg(count));
    // Beside the folder, not in it: a peer that reads every file of the folder must not meet it.
    const QString done = folder + QStringLiteral(".complete");
    if (QFile::exists(done))
        return folder;
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return {};
    QRandomGenerator random(20261222u + quint32(count));
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("pic%1.bmp").arg(i));
        if (!MakePicture(random, i, shape).save(path, "BMP"))
            return {};
    }
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly) ? folder : QString();
}

} // namespace

QString Fixture::Varied(const QString &root, int count)
{
    return Make(root, QStringLiteral("varied"), count, {{16, 16}, {256, 256}});
}

QString Fixture::Small(const QString &root, int count)
{
    return Make(root, QStringLiteral("small"), count, {{8, 8}, {24, 24}});
}

QString Fixture::Medium(const QString &root)
{
    return Make(root, QStringLiteral("medium"), 1000, {{32, 32}, {256, 256}, true});
}

QString Fixture::Large(const QString &root)
{
    return Make(root, QStringLiteral("large"), 200, {{1920, 1080}, {1920, 1080}, true});
}
