#include "platform/pictures/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include "platform/files/RegularFile.h"
#include "platform/pictures/BitmapHeader.h"
#include "platform/pictures/IconDirectory.h"
#include "platform/pictures/PictureBounds.h"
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

// A picture refused before anything of its size is allocated.
void LogUnfillable(qint64 width, qint64 height, qint64 bytes, const QString &path)
{
    qCDebug(lcPictures, "%s: too large for its data: %lld x %lld pixels in %lld bytes",
            qPrintable(path), width, height, bytes);
}

// A header that cannot be read is left to the decoder.
bool PngCanFill(QByteArrayView png, const QString &path)
{
    const std::optional<PngHeader> header = ReadPngHeader(png);
    if (!header || CompressedDataCanFill(header->width, header->height, png.size()))
        return true;
    LogUnfillable(header->width, header->height, png.size(), path);
    return false;
}

bool ReadBytes(RegularFile &file, qint64 max, QByteArray &bytes, const QString &path)
{
    if (file.Read(bytes, max))
        return true;
    qCDebug(lcPictures, "%s: %s", qPrintable(path), Why(RegularFile::State::Unreadable));
    return false;
}

QImage ReadBitmap(RegularFile &file, const QString &path)
{
    // Most pictures are read whole in one call: the decoders read a line at a time, and a
    // call to the system per line costs more than decoding it.
    const bool whole = file.Size() <= MaxBufferedBytes;
    QByteArray bytes;
    if (!ReadBytes(file, whole ? file.Size() : BitmapHeadersBytes, bytes, path))
        return {};
    const qint64 size = whole ? bytes.size() : file.Size();
    const std::optional<BitmapFileHeader> header = ReadBitmapFileHeader(bytes);
    if (header && !BitmapFileCanFill(*header, size)) {
        LogUnfillable(header->info.width, header->info.Rows(), size, path);
        return {};
    }
    if (!whole) {
        QFile device;
        if (!device.open(file.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return {};
        return DecodeWithReader(device, "bmp", path);
    }
    if (QImage plain = DecodePlainBitmap(bytes); !plain.isNull())
        return plain;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return DecodeWithReader(buffer, "bmp", path);
}

QImage ReadIcon(RegularFile &file, const QString &path)
{
    if (file.Size() > MaxBufferedBytes) {
        qCDebug(lcPictures, "%s: too large: %lld bytes", qPrintable(path), file.Size());
        return {};
    }
    QByteArray bytes;
    if (!ReadBytes(file, file.Size(), bytes, path))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (IsPng(bytes))
        return PngCanFill(bytes, path) ? DecodeWithReader(buffer, "png", path) : QImage();
    const IconDirectory dir = ScanIconDirectory(bytes);
    if (dir.count == 0) {
        qCDebug(lcPictures, "%s: bad header: no image in the file", qPrintable(path));
        return {};
    }
    if (!PngCanFill(QByteArrayView(bytes).sliced(dir.bestAt, dir.bestSize), path))
        return {};
    // The reader trusts the header's count; give it the count the file holds.
    qToLittleEndian<quint16>(quint16(dir.count), bytes.data() + 4);
    return DecodeWithReader(buffer, "ico", path, dir.best);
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
    return ext == QLatin1String("bmp") ? ReadBitmap(file, path) : ReadIcon(file, path);
}

} // namespace

QImage ReadPictureFile(const QString &path)
{
    return WithEveryIndex(ReadPicture(path));
}
