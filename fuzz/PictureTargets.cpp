#include <QFile>
#include <QPainter>

#include "fuzz/ScratchFile.h"
#include "fuzz/Targets.h"
#include "platform/gallery/TImage.h"
#include "platform/pictures/PictureFile.h"

namespace {

QString ReadAndPaint(const QString &suffix, QByteArrayView bytes)
{
    const ScratchFile file(suffix, bytes);
    const QImage picture = ReadPictureFile(file.Path());
    if (picture.isNull())
        return {};
    // Drawing looks an index up without a check, and Qt is not instrumented, so a read past
    // the colour table would go unseen: the table is checked here.
    const QImage::Format format = picture.format();
    if ((format == QImage::Format_Indexed8 || format == QImage::Format_Mono
         || format == QImage::Format_MonoLSB)
        && picture.colorCount() < 1 << picture.depth())
        return QStringLiteral("a %1-bit picture with a colour table of %2 entries")
            .arg(picture.depth())
            .arg(picture.colorCount());

    // Scaled while it is read, into a picture of half its size (of its own format when that
    // is its size).
    const auto half = [](QSize size) {
        return QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
    };
    ReadBuffer buffer;
    const PictureRead scaled =
        ReadPicture(QFile::encodeName(file.Path()), buffer, [&](const PictureRead &found) {
            const QSize size = half(found.size);
            return QImage(size,
                          size == found.size ? found.format : QImage::Format_ARGB32_Premultiplied);
        });
    if (scaled.pixels.size() != half(picture.size()))
        return QStringLiteral("a picture of %1 x %2 not scaled to half its size")
            .arg(picture.width())
            .arg(picture.height());

    QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    TImage cell(nullptr);
    cell.SetPicture(picture);
    cell.SetAutoSize(true);
    cell.Paint(painter);
    cell.FitPictureInto(24, 24);
    cell.Paint(painter);
    return {};
}

} // namespace

QString FuzzBitmap(QByteArrayView bytes)
{
    return ReadAndPaint(QStringLiteral("bmp"), bytes);
}

QString FuzzIcon(QByteArrayView bytes)
{
    return ReadAndPaint(QStringLiteral("ico"), bytes);
}
