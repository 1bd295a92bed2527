/*
 * Generates the benchmark's picture folders on disk. Each public function picks a name, a count
 * and a picture shape or writer. Make then calls that writer once per index, passing one generator
 * seeded from the count. Every draw shifts the ones after it, so a writer that draws more or fewer
 * numbers changes all later pictures. A marker beside the folder is created last, and while it
 * exists later calls return the folder as it stands.
 */
#include "Fixture.h"

#include <unistd.h>

#include <functional>
#include <limits>
#include <vector>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSize>

namespace {

// Beyond this many pictures, a folder of tiny ones holds hard links to them in turn: a folder
// of many cells, made in seconds.
constexpr int TinyDistinct = 20'000;

// Both bounds are inclusive, and most must not be below least in either direction.
struct Shape {
    QSize least, most;
    bool trueColourOnly = false;
};

QImage MakePicture(QRandomGenerator &random, int index, const Shape &shape)
{
    // The + 1 brings the upper bound into range: 16 to 256 draws from 241 values, 0 to 240.
    const int w =
        shape.least.width() + int(random.bounded(shape.most.width() - shape.least.width() + 1));
    const int h =
        shape.least.height() + int(random.bounded(shape.most.height() - shape.least.height() + 1));
    // QImage has no 4-bit format. Qt's BMP writer stores an indexed image of at most 16 colours at
    // 4 bits, and RGB32 at 24.
    const int kind = shape.trueColourOnly ? 2 : index % 3; // 4, 8 or 24 bits per pixel
    QImage image(w, h, kind == 2 ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (kind < 2) {
        const int colours = kind == 0 ? 16 : 256;
        QList<QRgb> table;
        // Blue is the entry's own number, so no two entries of a table are equal.
        for (int c = 0; c < colours; ++c)
            table << qRgb(int(random.bounded(256)), int(random.bounded(256)), c);
        image.setColorTable(table);
    }
    // A gradient with the index folded in, so that no two pictures are alike.
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // For x 1, y 2, index 3 this is 7 + 26 + 93 = 126; that picture has 16 colours, so it
            // stores 126 % 16 = 14, which stays inside the table.
            const int v = (x * 7 + y * 13 + index * 31) & 0xff;
            if (kind == 2)
                reinterpret_cast<QRgb *>(line)[x] = qRgb(v, (v + index) & 0xff, (x ^ y) & 0xff);
            else
                line[x] = uchar(kind == 0 ? v % 16 : v);
        }
    }
    return image;
}

// One icon image as an icon file stores it: a bitmap of twice the height, its colours, then
// an AND mask; or a whole PNG file.
QByteArray IconImage(QRandomGenerator &random, int index, int side, int bits)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int v = (x * 7 + y * 13 + index * 31) & 0xff;
            line[x] = qRgba(v, (v + index) & 0xff, (x ^ y) & 0xff, (x + y + 64) & 0xff);
        }
    }
    QByteArray data;
    // A PNG image carries its own header and alpha, so it needs no mask, and it draws nothing from
    // random.
    if (bits == 0) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return data;
    }
    QDataStream out(&data, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while icon files are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    const int colours = bits <= 8 ? 1 << bits : 0;
    // Rows are padded to whole 32-bit words: 17 pixels at 4 bits are 68 bits, stored in 12 bytes,
    // and their mask row takes 4.
    const int rowBytes = (side * bits + 31) / 32 * 4;
    const int maskBytes = (side + 31) / 32 * 4;
    out << quint32(40) << qint32(side) << qint32(2 * side) << quint16(1) << quint16(bits)
        << quint32(0) << quint32((rowBytes + maskBytes) * side) << qint32(0) << qint32(0)
        << quint32(colours) << quint32(0);
    for (int c = 0; c < colours; ++c)
        out << quint8(random.bounded(256)) << quint8(random.bounded(256)) << quint8(c) << quint8(0);
    // Bitmap rows are stored from the bottom up.
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < side; ++x) {
            const QRgb p = line[x];
            if (bits == 24 || bits == 32) {
                char *at = row.data() + x * (bits / 8);
                at[0] = char(qBlue(p)), at[1] = char(qGreen(p)), at[2] = char(qRed(p));
                if (bits == 32)
                    at[3] = char(qAlpha(p));
            } else {
                // The leftmost pixel takes the highest bits. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 0, the low half.
                const int value = qRed(p) % colours;
                const int bit = x * bits;
                row[bit / 8] = char(row[bit / 8] | value << (8 - bits - bit % 8));
            }
        }
        out.writeRawData(row.constData(), rowBytes);
    }
    for (int y = 0; y < side; ++y) {
        QByteArray row(maskBytes, '\0');
        for (int x = 0; x < side; ++x) {
            if ((x + y + index) % 11 == 0)
                row[x / 8] = char(row[x / 8] | 0x80 >> (x % 8));
        }
        out.writeRawData(row.constData(), maskBytes);
    }
    return data;
}

bool WriteIcon(QRandomGenerator &random, int index, const QString &path)
{
    static constexpr int Depths[] = {1, 4, 8, 24, 32, 0}; // 0: a PNG image
    const int count = 3 + index % 3;
    std::vector<QByteArray> images;
    std::vector<int> sides, bits;
    for (int e = 0; e < count; ++e) {
        sides.push_back(16 + int(random.bounded(241)));
        // Index 4 has four images, at 32 bits, PNG, 1 and 4 bits.
        bits.push_back(Depths[(index + e) % 6]);
        images.push_back(IconImage(random, index + e, sides.back(), bits.back()));
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(count);
    // Offsets count from the start of the file, past the 6-byte header and 16 bytes per entry: 70
    // for four images. The images must be appended in the order of their entries.
    quint32 offset = 6 + 16 * count;
    for (int e = 0; e < count; ++e) {
        const int b = bits[e];
        // A side of 256 does not fit the byte and is stored as 0, which the format reads as 256.
        out << quint8(sides[e] & 0xff) << quint8(sides[e] & 0xff) << quint8(b && b < 8 ? 1 << b : 0)
            << quint8(0) << quint16(1) << quint16(b ? b : 32) << quint32(images[e].size())
            << offset;
        offset += quint32(images[e].size());
    }
    for (const QByteArray &image : images)
        file += image;
    QFile target(path);
    return target.open(QIODevice::WriteOnly) && target.write(file) == file.size();
}

// Writes picture index of a folder to path.
using Writer = std::function<bool(QRandomGenerator &random, int index, const QString &path)>;

// Pictures from distinct on are hard links to the first ones in turn.
QString Make(const QString &root, const QString &name, int count, const QString &ext,
             const Writer &write, int distinct = std::numeric_limits<int>::max())
{
    const QString folder = QDir(root).filePath(QStringLiteral("%1-%2").arg(name).arg(count));
    // Beside the folder, not in it: a peer that reads every file of the folder must not meet it.
    const QString done = folder + QStringLiteral(".complete");
    // The folder's contents are not checked here. After a change to a writer, delete the marker to
    // have the pictures made again.
    if (QFile::exists(done))
        return folder;
    // Clears what an interrupted run left; link() also fails on a name that already exists.
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder))
        return {};
    const auto file = [&folder, &ext](int index) {
        return QFile::encodeName(
            QDir(folder).filePath(QStringLiteral("pic%1%2").arg(index).arg(ext)));
    };
    QRandomGenerator random(20261222u + quint32(count));
    for (int i = 0; i < count; ++i) {
        // With distinct 20,000, picture 45,000 links to picture 5,000. The source always has a
        // lower index, so it already exists.
        const bool made = i < distinct
                              ? write(random, i, QFile::decodeName(file(i)))
                              : link(file(i % distinct).constData(), file(i).constData()) == 0;
        if (!made)
            return {};
    }
    // Opening creates the marker, whose existence alone counts, so it must come after the last
    // picture.
    QFile marker(done);
    return marker.open(QIODevice::WriteOnly) ? folder : QString();
}

QString MakeBitmaps(const QString &root, const QString &name, int count, const Shape &shape,
                    int distinct = std::numeric_limits<int>::max())
{
    return Make(
        root, name, count, QStringLiteral(".bmp"),
        [&shape](QRandomGenerator &random, int index, const QString &path) {
            // Capturing shape by reference is enough, since Make calls the writer only before it
            // returns.
            return MakePicture(random, index, shape).save(path, "BMP");
        },
        distinct);
}

} // namespace

QString Fixture::Varied(const QString &root, int count)
{
    return MakeBitmaps(root, QStringLiteral("varied"), count, {{16, 16}, {256, 256}});
}

QString Fixture::Small(const QString &root, int count)
{
    return MakeBitmaps(root, QStringLiteral("small"), count, {{8, 8}, {24, 24}});
}

QString Fixture::Medium(const QString &root)
{
    return MakeBitmaps(root, QStringLiteral("medium"), 1000, {{32, 32}, {256, 256}, true});
}

QString Fixture::Large(const QString &root)
{
    // Equal bounds fix the size. At 3 bytes a pixel each file is about 6.2 MB, the folder about
    // 1.2 GB.
    return MakeBitmaps(root, QStringLiteral("large"), 200, {{1920, 1080}, {1920, 1080}, true});
}

QString Fixture::Tiny(const QString &root, int count)
{
    return MakeBitmaps(root, QStringLiteral("tiny"), count, {{16, 16}, {48, 48}}, TinyDistinct);
}

QString Fixture::Icons(const QString &root)
{
    // Without a distinct limit every icon is written, none linked.
    return Make(root, QStringLiteral("icons"), 300, QStringLiteral(".ico"), WriteIcon);
}
