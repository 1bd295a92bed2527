#include "platform/pictures/PictureFile.h"

#include <fcntl.h>

#include <cstring>
#include <optional>

#include <QFile>
#include <QIODevice>

#include "platform/files/FolderHandle.h"
#include "platform/files/Paths.h"
#include "platform/files/PictureFormats.h"
#include "platform/files/RegularFile.h"
#include "platform/pictures/BitmapDecoder.h"
#include "platform/pictures/BitmapHeader.h"
#include "platform/pictures/FileWindow.h"
#include "platform/pictures/IconDirectory.h"
#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureBounds.h"
#include "platform/pictures/PictureLog.h"
#include "platform/pictures/PictureScaler.h"
#include "platform/pictures/PngHeader.h"
#include "platform/pictures/ReaderDecode.h"

namespace {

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
// damaged file may hold indices beyond the table it has.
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

// A region of a file as a device for Qt's reader, which reads it in pieces: never copied whole.
class FileRegion : public QIODevice
{
public:
    FileRegion(const RegularFile &file, qint64 begin, qint64 end)
        : m_file(file), m_begin(begin), m_end(end)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_end - m_begin; }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 length = std::min(max, size() - pos());
        return length <= 0 ? 0 : m_file.ReadAt(data, length, m_begin + pos());
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const RegularFile &m_file;
    const qint64 m_begin, m_end;
};

// Whether the target gave the picture found, or a smaller one to scale it into.
bool Fits(const QImage &pixels, const PictureRead &found)
{
    if (pixels.size() == found.size)
        return pixels.format() == found.format;
    return pixels.width() <= found.size.width() && pixels.height() <= found.size.height()
           && pixels.format() == QImage::Format_ARGB32_Premultiplied;
}

// The picture into the target's, copied or scaled.
void Deliver(const QImage &from, QImage &to)
{
    if (to.size() != from.size()) {
        PictureScaler::Scale(from, to);
        return;
    }
    to.setColorTable(from.colorTable());
    const qsizetype rowBytes = std::min(from.bytesPerLine(), to.bytesPerLine());
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(to.scanLine(y), from.constScanLine(y), size_t(rowBytes));
}

// Whether a picture of that size and format keeps within the memory the read may take.
bool WithinLimit(QSize size, QImage::Format format, const ReadMemory &memory, const QString &path)
{
    if (memory.MayHold(size, format))
        return true;
    qCDebug(lcPictures, "%s: too large for the memory budget: %d x %d", qPrintable(path),
            size.width(), size.height());
    return false;
}

// A PNG in [begin, end) of the file, alone, in an icon or in a bitmap, with Qt's reader: into
// the target's own picture when it is kept at full size, else into one of the read's.
bool ReadPng(const RegularFile &file, qint64 begin, qint64 end, const PictureTarget &target,
             PictureRead &read, const QString &path, ReadMemory &memory)
{
    char head[33] = {};
    const qint64 headSize = file.ReadAt(head, std::min<qint64>(sizeof head, end - begin), begin);
    // A header that cannot be read is left to the reader.
    const std::optional<PngHeader> header =
        ReadPngHeader(QByteArrayView(head, std::max<qint64>(headSize, 0)));
    if (header && !CompressedDataCanFill(header->width, header->height, end - begin)) {
        LogUnfillable(header->width, header->height, end - begin, path);
        return false;
    }
    FileRegion data(file, begin, end);
    QImage scaled;               // the target's, when smaller than the picture
    const uchar *into = nullptr; // the target's pixels, when the picture is decoded into them
    QImage decoded = DecodeWithReader(data, "png", path, [&](QSize size, QImage::Format format) {
        if (!WithinLimit(size, format, memory, path))
            return QImage();
        read.size = size;
        read.format = format;
        QImage given = target(read);
        if (!Fits(given, read))
            given = QImage();
        if (given.size() == size) {
            into = given.constBits();
            return given;
        }
        scaled = std::move(given);
        return memory.NewPicture(size, format);
    });
    if (decoded.isNull())
        return false;
    read.size = decoded.size();
    read.format = decoded.format();
    if (into) {
        // Unless the reader made a picture of its own, outside the budget: then none is kept.
        if (decoded.constBits() == into)
            read.pixels = WithEveryIndex(std::move(decoded));
    } else if (!scaled.isNull()) {
        Deliver(WithEveryIndex(std::move(decoded)), scaled);
        read.pixels = std::move(scaled);
    }
    return true;
}

// A bitmap in [begin, end) of the file, whose first headSize bytes the buffer holds.
bool ReadBitmap(const RegularFile &file, ReadBuffer &buffer, qint64 headSize, qint64 begin,
                qint64 end, BitmapDecoder::Source source, const PictureTarget &target,
                PictureRead &read, const QString &path, const std::atomic<bool> *stop,
                ReadMemory &memory)
{
    BitmapDecoder::Result bitmap =
        BitmapDecoder::Read(QByteArrayView(buffer.Data(), headSize), begin, end, source);
    if (!bitmap) {
        qCDebug(lcPictures, "%s: %s", qPrintable(path), bitmap.Why());
        return false;
    }
    switch (bitmap->Holds()) {
    case BitmapDecoder::Embedded::Png:
        return ReadPng(file, bitmap->DataAt(), end, target, read, path, memory);
    case BitmapDecoder::Embedded::Jpeg:
        qCDebug(lcPictures, "%s: a JPEG in a bitmap, which is not decoded", qPrintable(path));
        return false;
    case BitmapDecoder::Embedded::None:
        break;
    }
    // Only a plain bitmap's rows are left in the file when told to stop: nothing else can
    // be known without them.
    FileWindow data(file, buffer.Data(), ReadBuffer::Capacity, begin, headSize, begin, end, memory,
                    bitmap->Plain() ? stop : nullptr);
    if (!bitmap->Prepare(data)) {
        if (data.Failed())
            LogUnreadable(path);
        else
            qCDebug(lcPictures, "%s: too large: %d x %d", qPrintable(path), bitmap->Size().width(),
                    bitmap->Size().height());
        return false;
    }
    if (!WithinLimit(bitmap->Size(), bitmap->Format(), memory, path))
        return false;
    read.size = bitmap->Size();
    read.format = bitmap->Format();
    read.plain = bitmap->Plain();
    read.pixels = target(read);
    if (!Fits(read.pixels, read))
        read.pixels = QImage();
    if (read.pixels.isNull() || bitmap->Decode(data, read.pixels, memory))
        return true;
    read.pixels = QImage();
    if (data.Stopped())
        return true;
    LogUnreadable(path);
    return false;
}

// A bitmap file, whose first headSize bytes the buffer holds.
bool ReadBitmapFile(const RegularFile &file, ReadBuffer &buffer, qint64 headSize,
                    const PictureTarget &target, PictureRead &read, const QString &path,
                    const std::atomic<bool> *stop, ReadMemory &memory)
{
    const std::optional<BitmapFileHeader> header =
        ReadBitmapFileHeader(QByteArrayView(buffer.Data(), headSize));
    if (!header) {
        qCDebug(lcPictures, "%s: bad header", qPrintable(path));
        return false;
    }
    if (!BitmapFileCanFill(*header, file.Size())) {
        LogUnfillable(header->info.width, header->info.Rows(), file.Size(), path);
        return false;
    }
    return ReadBitmap(file, buffer, headSize, 0, file.Size(), BitmapDecoder::Source::File, target,
                      read, path, stop, memory);
}

// An icon file, or a PNG named like one, whose first headSize bytes the buffer holds.
bool ReadIcon(const RegularFile &file, ReadBuffer &buffer, qint64 headSize,
              const PictureTarget &target, PictureRead &read, const QString &path,
              ReadMemory &memory)
{
    if (IsPng(QByteArrayView(buffer.Data(), headSize)))
        return ReadPng(file, 0, file.Size(), target, read, path, memory);
    // The directory, and the first bytes of each image, from the head or the file.
    const IconDirectory dir = ScanIconDirectory(file.Size(), [&](qint64 at, qint64 length) {
        length = std::max<qint64>(0, std::min(length, file.Size() - at));
        if (at + length <= headSize)
            return QByteArray(buffer.Data() + at, length);
        QByteArray bytes(length, Qt::Uninitialized);
        bytes.resize(std::max<qint64>(0, file.ReadAt(bytes.data(), length, at)));
        return bytes;
    });
    if (dir.count == 0) {
        qCDebug(lcPictures, "%s: bad header: no image in the file", qPrintable(path));
        return false;
    }
    const qint64 end = dir.bestAt + dir.bestSize;
    const qint64 imageHead =
        file.ReadAt(buffer.Data(), std::min(dir.bestSize, PictureHeadBytes), dir.bestAt);
    if (imageHead < 0) {
        LogUnreadable(path);
        return false;
    }
    if (IsPng(QByteArrayView(buffer.Data(), imageHead)))
        return ReadPng(file, dir.bestAt, end, target, read, path, memory);
    return ReadBitmap(file, buffer, imageHead, dir.bestAt, end, BitmapDecoder::Source::IconImage,
                      target, read, path, nullptr, memory);
}

} // namespace

QString PicturePath::Shown() const
{
    return DecodedName(folder ? folder->PathOf(name) : name);
}

PictureRead ReadPicture(const QByteArray &path, ReadBuffer &buffer, const PictureTarget &target,
                        const std::atomic<bool> *stop, MemoryAccount *account)
{
    return ReadPicture(PicturePath{nullptr, path}, buffer, target, stop, account);
}

PictureRead ReadPicture(const PicturePath &where, ReadBuffer &buffer, const PictureTarget &target,
                        const std::atomic<bool> *stop, MemoryAccount *account)
{
    ReadMemory memory(account);
    // The log shows the path, and the type is told by its name's extension as shown.
    const QString shown = where.Shown();
    const PictureFormat *format = FormatOf(shown);
    if (!format) {
        qCDebug(lcPictures, "%s: not a type of file that is read", qPrintable(shown));
        return {};
    }
    const RegularFile file(where.folder ? where.folder->Descriptor() : AT_FDCWD, where.name,
                           where.listedRegular);
    if (!file.IsOpen()) {
        qCDebug(lcPictures, "%s: %s", qPrintable(shown), Why(file.Status()));
        return {};
    }
    // The header first: a plain bitmap whose pixels are not wanted costs no more. Then the
    // rest in as few calls as the buffer allows.
    const qint64 headSize = file.ReadAt(buffer.Data(), std::min(file.Size(), PictureHeadBytes), 0);
    if (headSize < 0) {
        LogUnreadable(shown);
        return {};
    }

    PictureRead read;
    read.identity = file.Identity();
    bool readable = false;
    switch (format->Reading) {
    case PictureReading::Bitmap:
        readable = ReadBitmapFile(file, buffer, headSize, target, read, shown, stop, memory);
        break;
    case PictureReading::Icon:
        readable = ReadIcon(file, buffer, headSize, target, read, shown, memory);
        break;
    }
    return readable ? read : PictureRead();
}

QImage ReadPictureFile(const QString &path)
{
    ReadBuffer buffer;
    return ReadPicture(QFile::encodeName(path), buffer,
                       [](const PictureRead &found) { return QImage(found.size, found.format); })
        .pixels;
}
