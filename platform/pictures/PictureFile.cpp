#include "platform/pictures/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include "platform/pictures/PlainBitmap.h"

namespace {

// Opens path read-only if it is a regular file (after following links), else returns -1.
// The kind is checked on the open descriptor, so a swap after a check cannot fool it.
int OpenRegularFile(const QString &path)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr qint64 MaxBufferedBytes = 64 * 1024 * 1024;

struct IconDirectory {
    int count = 0; // the entries that the file really holds
    int best = 0;  // the 32 x 32 image with the most colours, else the largest
};

// Reads an icon's directory within the file's own bytes, whatever count its header claims:
// the directory ends where the first image's data begins.
IconDirectory ScanIconDirectory(const QByteArray &bytes)
{
    IconDirectory dir;
    if (bytes.size() < 6)
        return dir;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const int claimed = qFromLittleEndian<quint16>(data + 4);
    qint64 dataStart = bytes.size();
    int bestColours = -1, bestArea = -1;
    bool bestIs32 = false;
    for (int i = 0; i < claimed && 6 + 16 * qint64(i + 1) <= dataStart; ++i) {
        const uchar *e = data + 6 + 16 * i;
        const quint32 size = qFromLittleEndian<quint32>(e + 8);
        const quint32 offset = qFromLittleEndian<quint32>(e + 12);
        if (offset < 6 + 16 * quint32(i + 1) || qint64(offset) + size > bytes.size())
            break;
        dataStart = std::min<qint64>(dataStart, offset);
        dir.count = i + 1;

        const int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        const int bits =
            qFromLittleEndian<quint16>(e + 6) * std::max<int>(1, qFromLittleEndian<quint16>(e + 4));
        const int colours = bits ? bits : (e[2] ? e[2] : 256);
        const bool is32 = w == 32 && h == 32;
        if (is32 ? (!bestIs32 || colours > bestColours) : (!bestIs32 && w * h > bestArea)) {
            dir.best = i;
            bestIs32 = is32;
            bestColours = colours;
            bestArea = w * h;
        }
    }
    return dir;
}

QImage Decode(QIODevice &file, const char *format, int index)
{
    file.seek(0);
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    // Pixels that a damaged file never writes must show the background, never old memory,
    // so the target is cleared before decoding into it.
    QImage image;
    const QSize size = reader.size();
    const QImage::Format kind = reader.imageFormat();
    if (size.isValid() && kind != QImage::Format_Invalid
        && qint64(size.width()) * std::abs(size.height()) <= 64LL * 1024 * 1024) {
        image = QImage(size.width(), std::abs(size.height()), kind);
        if (!image.isNull())
            image.fill(0);
    }
    if (!reader.read(&image))
        return {};
    return image;
}

} // namespace

QImage ReadPictureFile(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString ext = path.mid(dot + 1).toLower();
    if (ext != QLatin1String("bmp") && ext != QLatin1String("ico"))
        return {};

    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return {};
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    // Most pictures are read whole in one call: the decoders read a line at a time, and a
    // call to the system per line costs more than decoding it.
    if (file.size() > MaxBufferedBytes)
        return ext == QLatin1String("bmp") ? Decode(file, "bmp", 0) : QImage();
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    if (ext == QLatin1String("bmp")) {
        if (QImage plain = DecodePlainBitmap(bytes); !plain.isNull())
            return plain;
        buffer.open(QIODevice::ReadOnly);
        return Decode(buffer, "bmp", 0);
    }
    if (bytes.startsWith(PngSignature)) {
        buffer.open(QIODevice::ReadOnly);
        return Decode(buffer, "png", 0);
    }
    const IconDirectory dir = ScanIconDirectory(bytes);
    if (dir.count == 0)
        return {};
    // The reader trusts the header's count; give it the count the file holds.
    qToLittleEndian<quint16>(quint16(dir.count), bytes.data() + 4);
    buffer.open(QIODevice::ReadOnly);
    return Decode(buffer, "ico", dir.best);
}
