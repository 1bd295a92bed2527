#include "platform/pictures/PictureFile.h"

#include <cstring>
#include <optional>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include "platform/files/RegularFile.h"
#include "platform/pictures/BitmapHeader.h"
#include "platform/pictures/IconDirectory.h"
#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureBounds.h"
#include "platform/pictures/PictureLog.h"
#include "platform/pictures/PictureScale.h"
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

void LogUnreadable(const QString &path)
{
    qCDebug(lcPictures, "%s: %s", qPrintable(path), Why(RegularFile::State::Unreadable));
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

// The whole file, of which the buffer holds the first headSize bytes; the buffer itself when
// the file fits in it. A null array when it cannot be read.
QByteArray WholeFile(const RegularFile &file, ReadBuffer &buffer, qint64 headSize,
                     const QString &path, ReadMemory &memory)
{
    const qint64 size = file.Size();
    if (size <= ReadBuffer::Capacity) {
        if (headSize < size && file.ReadAt(buffer.Data(), size, 0) != size) {
            LogUnreadable(path);
            return {};
        }
        return QByteArray::fromRawData(buffer.Data(), size);
    }
    char *bytes = memory.NewBytes(size);
    if (file.ReadAt(bytes, size, 0) != size) {
        LogUnreadable(path);
        return {};
    }
    return QByteArray::fromRawData(bytes, size);
}

// Every bitmap but a plain one, with Qt's reader.
QImage DecodeBitmap(const RegularFile &file, ReadBuffer &buffer, qint64 headSize,
                    const QString &path, ReadMemory &memory)
{
    if (file.Size() > MaxBufferedBytes) {
        // Too large to hold twice: decoded from the file itself.
        QFile device;
        if (!device.open(file.Descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return {};
        return DecodeWithReader(device, "bmp", path, 0, &memory);
    }
    QByteArray bytes = WholeFile(file, buffer, headSize, path, memory);
    if (bytes.isNull())
        return {};
    QBuffer data(&bytes);
    data.open(QIODevice::ReadOnly);
    return DecodeWithReader(data, "bmp", path, 0, &memory);
}

QImage DecodeIcon(const RegularFile &file, ReadBuffer &buffer, qint64 headSize, const QString &path,
                  ReadMemory &memory)
{
    if (file.Size() > MaxBufferedBytes) {
        qCDebug(lcPictures, "%s: too large: %lld bytes", qPrintable(path), file.Size());
        return {};
    }
    QByteArray bytes = WholeFile(file, buffer, headSize, path, memory);
    if (bytes.isNull())
        return {};
    QBuffer data(&bytes);
    data.open(QIODevice::ReadOnly);
    if (IsPng(bytes))
        return PngCanFill(bytes, path) ? DecodeWithReader(data, "png", path, 0, &memory) : QImage();
    const IconDirectory dir = ScanIconDirectory(bytes);
    if (dir.count == 0) {
        qCDebug(lcPictures, "%s: bad header: no image in the file", qPrintable(path));
        return {};
    }
    if (!PngCanFill(QByteArrayView(bytes).sliced(dir.bestAt, dir.bestSize), path))
        return {};
    // The reader trusts the header's count; give it the count the file holds.
    // In the read's own memory, which a write through data() would copy.
    qToLittleEndian<quint16>(quint16(dir.count), const_cast<char *>(bytes.constData()) + 4);
    return DecodeWithReader(data, "ico", path, dir.best, &memory);
}

enum class Rows { Read, Stopped, Missing };

// Reads a plain bitmap's rows into target, a buffer's worth at a time, unless told to stop.
Rows ReadRows(const RegularFile &file, const PlainBitmap &bitmap, ReadBuffer &buffer,
              qint64 headSize, QImage &target, const std::atomic<bool> *stop)
{
    bitmap.DecodeColours(reinterpret_cast<const uchar *>(buffer.Data()), target);
    const qint64 rowBytes = bitmap.RowBytes();
    // A row longer than the buffer is read alone.
    QByteArray wide;
    char *chunk = buffer.Data();
    qint64 chunkRows = ReadBuffer::Capacity / rowBytes;
    if (chunkRows == 0) {
        wide.resize(rowBytes);
        chunk = wide.data();
        chunkRows = 1;
    }
    for (qint64 row = 0; row < bitmap.Rows();) {
        const qint64 at = bitmap.RowsAt() + row * rowBytes;
        qint64 count = (headSize - at) / rowBytes;
        const char *rows = buffer.Data() + at;
        if (at >= headSize || count == 0) {
            if (stop && *stop)
                return Rows::Stopped;
            count = std::min<qint64>(chunkRows, bitmap.Rows() - row);
            if (file.ReadAt(chunk, count * rowBytes, at) != count * rowBytes)
                return Rows::Missing;
            rows = chunk;
        }
        count = std::min<qint64>(count, bitmap.Rows() - row);
        bitmap.DecodeRows(reinterpret_cast<const uchar *>(rows), int(row), int(count), target);
        row += count;
    }
    return Rows::Read;
}

void CopyPixels(const QImage &from, QImage &to)
{
    to.setColorTable(from.colorTable());
    const qsizetype rowBytes = std::min(from.bytesPerLine(), to.bytesPerLine());
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), size_t(rowBytes));
}

} // namespace

PictureRead ReadPicture(const QString &path, ReadBuffer &buffer, const PictureTarget &target,
                        const std::atomic<bool> *stop, MemoryAccount *account)
{
    ReadMemory memory(account);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : path.mid(dot + 1).toLower();
    const bool bitmap = ext == QLatin1String("bmp");
    if (!bitmap && ext != QLatin1String("ico")) {
        qCDebug(lcPictures, "%s: neither .bmp nor .ico", qPrintable(path));
        return {};
    }
    const RegularFile file(path);
    if (!file.IsOpen()) {
        qCDebug(lcPictures, "%s: %s", qPrintable(path), Why(file.Status()));
        return {};
    }
    // The header first: a plain bitmap whose pixels are not wanted costs no more. Then the
    // rest in as few calls as the buffer allows: the decoders read a line at a time, and a
    // call to the system per line costs more than decoding it.
    const qint64 headSize = file.ReadAt(buffer.Data(), std::min(file.Size(), PictureHeadBytes), 0);
    if (headSize < 0) {
        LogUnreadable(path);
        return {};
    }
    const auto *head = reinterpret_cast<const uchar *>(buffer.Data());

    PictureRead read;
    read.fileSize = file.Size();
    read.identity = file.Identity();
    if (bitmap) {
        const std::optional<BitmapFileHeader> header =
            ReadBitmapFileHeader(QByteArrayView(head, headSize));
        if (header && !BitmapFileCanFill(*header, file.Size())) {
            LogUnfillable(header->info.width, header->info.Rows(), file.Size(), path);
            return {};
        }
        if (const std::optional<PlainBitmap> plain =
                PlainBitmap::Read(head, headSize, file.Size())) {
            read.size = plain->Size();
            read.format = plain->Format();
            read.plain = true;
            read.pixels = target(read);
            if (read.pixels.isNull())
                return read;
            // Scaled down: read at full size first.
            QImage scaled;
            if (read.pixels.size() != read.size) {
                scaled = std::exchange(read.pixels, QImage());
                read.pixels = memory.NewPicture(read.size, read.format);
                if (read.pixels.isNull())
                    return {};
            }
            switch (ReadRows(file, *plain, buffer, headSize, read.pixels, stop)) {
            case Rows::Read:
                break;
            case Rows::Stopped:
                read.pixels = QImage();
                return read;
            case Rows::Missing:
                LogUnreadable(path);
                return {};
            }
            read.pixels = WithEveryIndex(std::move(read.pixels));
            if (!scaled.isNull()) {
                ScaleInto(read.pixels, scaled);
                read.pixels = std::move(scaled);
            }
            return read;
        }
    }

    const QImage decoded =
        WithEveryIndex(bitmap ? DecodeBitmap(file, buffer, headSize, path, memory)
                              : DecodeIcon(file, buffer, headSize, path, memory));
    if (decoded.isNull())
        return {};
    read.size = decoded.size();
    read.format = decoded.format();
    read.pixels = target(read);
    if (read.pixels.size() != read.size && !read.pixels.isNull()) {
        ScaleInto(decoded, read.pixels);
    } else if (!read.pixels.isNull()) {
        CopyPixels(decoded, read.pixels);
    }
    return read;
}

QImage ReadPictureFile(const QString &path)
{
    ReadBuffer buffer;
    return ReadPicture(path, buffer,
                       [](const PictureRead &found) { return QImage(found.size, found.format); })
        .pixels;
}
