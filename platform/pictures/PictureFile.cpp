#include "platform/pictures/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include "platform/files/RegularFile.h"
#include "platform/pictures/IconDirectory.h"
#include "platform/pictures/PictureLog.h"
#include "platform/pictures/PlainBitmap.h"
#include "platform/pictures/PngHeader.h"
#include "platform/pictures/ReaderDecode.h"

namespace {

constexpr qint64 MaxBufferedBytes = 64 * 1024 * 1024;

const char *Why(RegularFile::State state)
{
    switch (state) {
    case RegularFile::State::Missing:
        return "missing";
    case RegularFile::State::NotRegular:
        return "not a regular file";
    default:
        return "cannot be read";
    }
}

// Drawing looks each index up in the colour table without a check, and the pixels of a
// damaged file may hold indices beyond the table it has, whichever decoder read it.
QImage WithEveryIndex(QImage image)
{
    const bool indexed = image.format() == QImage::Format_Indexed8
                         || image.format() == QImage::Format_Mono
                         || image.format() == QImage::Format_MonoLSB;
    if (!indexed || image.colorCount() >= 1 << image.depth())
        return image;
    QList<QRgb> table = image.colorTable();
    table.resize(1 << image.depth(), qRgb(0, 0, 0));
    image.setColorTable(table);
    return image;
}

QImage ReadPicture(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    if (ext != QLatin1String("bmp") && ext != QLatin1String("ico")) {
        qCDebug(lcPictures, "%s: neither .bmp nor .ico", qPrintable(path));
        return {};
    }

    RegularFile file(path);
    if (!file.IsOpen()) {
        qCDebug(lcPictures, "%s: %s", qPrintable(path), Why(file.Status()));
        return {};
    }
    // Most pictures are read whole in one call: the decoders read a line at a time, and a
    // call to the system per line costs more than decoding it.
    if (file.Size() > MaxBufferedBytes) {
        QFile device;
        if (ext != QLatin1String("bmp")
            || !device.open(file.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
            qCDebug(lcPictures, "%s: too large: %lld bytes", qPrintable(path), file.Size());
            return {};
        }
        return DecodeWithReader(device, "bmp", path);
    }
    QByteArray bytes;
    if (!file.Read(bytes, file.Size())) {
        qCDebug(lcPictures, "%s: %s", qPrintable(path), Why(RegularFile::State::Unreadable));
        return {};
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (ext == QLatin1String("bmp")) {
        if (QImage plain = DecodePlainBitmap(bytes); !plain.isNull())
            return plain;
        return DecodeWithReader(buffer, "bmp", path);
    }
    if (IsPng(bytes))
        return DecodeWithReader(buffer, "png", path);
    const IconDirectory dir = ScanIconDirectory(bytes);
    if (dir.count == 0) {
        qCDebug(lcPictures, "%s: bad header: no image in the file", qPrintable(path));
        return {};
    }
    // The reader trusts the header's count; give it the count the file holds.
    qToLittleEndian<quint16>(quint16(dir.count), bytes.data() + 4);
    return DecodeWithReader(buffer, "ico", path, dir.best);
}

} // namespace

QImage ReadPictureFile(const QString &path)
{
    return WithEveryIndex(ReadPicture(path));
}
