// Reading picture files: the robustness corpus, files that are not pictures, entries that
// must never be opened, and the choice of image in an icon.

#include <functional>
#include <limits>

#include <QPainter>
#include <QtEndian>
#include <QtTest>

#include "Bitmaps.h"
#include "Corpus.h"
#include "Entries.h"
#include "LargestAllocation.h"
#include "Sandbox.h"
#include "platform/pictures/PictureFile.h"
#include "platform/pictures/PictureLog.h"

namespace {

// The size a bitmap's own header states.
QSize HeaderSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Twenty-six bytes reach the end of the height: 14 of file header, the 4-byte length of the
    // info header, then width at 18 and height at 22. The old header packs both sizes into 16 bits
    // each, at 18 and 20.
    const QByteArray h = file.read(26);
    const auto *p = reinterpret_cast<const uchar *>(h.constData());
    if (qFromLittleEndian<quint32>(p + 14) == 12) // the old OS/2 header
        return {qFromLittleEndian<quint16>(p + 18), qFromLittleEndian<quint16>(p + 20)};
    // A negative height marks rows stored from the top down; the picture's height is its absolute
    // value.
    return {qFromLittleEndian<qint32>(p + 18), std::abs(qFromLittleEndian<qint32>(p + 22))};
}

// One icon image as a DIB of 32, 8 or 4 bits with its mask, filled with one colour.
QByteArray IconDib(QSize size, QRgb colour, int bits)
{
    // Fields left at zero mean no compression and, for 8 or 4 bits, a colour table of full length.
    // A 32x32 image at 32 bits comes to 40 + 4096 + 128 = 4264 bytes.
    QByteArray dib(40, '\0');
    auto *h = reinterpret_cast<uchar *>(dib.data());
    qToLittleEndian<quint32>(40, h);
    qToLittleEndian<qint32>(size.width(), h + 4);
    // An icon's bitmap counts the colour rows and the mask rows together, so a 32x32 image states
    // a height of 64.
    qToLittleEndian<qint32>(size.height() * 2, h + 8);
    qToLittleEndian<quint16>(1, h + 12);
    qToLittleEndian<quint16>(bits, h + 14);
    const uchar bgra[4] = {uchar(qBlue(colour)), uchar(qGreen(colour)), uchar(qRed(colour)), 255};
    if (bits == 32) {
        // Pixels of four bytes end each row on a 4-byte boundary by themselves, so no padding is
        // added here.
        for (int i = 0; i < size.width() * size.height(); ++i)
            dib.append(reinterpret_cast<const char *>(bgra), 4);
    } else {
        // The colour first in the table, and every pixel index 0.
        dib.append(reinterpret_cast<const char *>(bgra), 4);
        // The header's colour count of zero promises a full table, so the remaining entries must
        // be there: 255 of them, 1020 bytes, at 8 bits. Leaving them out would shift the pixels.
        dib.append(QByteArray(4 * ((1 << bits) - 1), '\0'));
        // Rows are padded to 32 bits: 24 pixels at 4 bits are 96 bits, so 12 bytes; 48 pixels at 4
        // bits are 192 bits, so 24 bytes.
        dib.append(QByteArray((size.width() * bits + 31) / 32 * 4 * size.height(), '\0'));
    }
    // The mask has one bit a pixel, padded in the same way: 48 pixels take 8 bytes a row, not 6.
    // Zero bits leave the colour opaque.
    const int maskRow = ((size.width() + 31) / 32) * 4;
    dib.append(QByteArray(maskRow * size.height(), '\0'));
    return dib;
}

// One image of an icon and what the directory says of it, held apart so that a test can make the
// two disagree. The test rows fill it by position, so a new field belongs at the end, with a
// default.
struct IconEntry {
    QSize size;
    int bits; // stated in the directory
    QRgb colour;
    int planes = 1;  // stated in the directory
    int colours = 0; // the colour count stated in the directory
    // The depth of the bitmap really built, whatever bits says; unused when image is given.
    int imageBits = 32;
    QByteArray image = {}; // in place of a bitmap of imageBits
    quint32 offset = 0;    // in place of where the image lies, when not 0
    quint32 bytes = 0;     // in place of the image's size, when not 0
};

// Builds an icon file: a 6-byte head, 16 bytes of directory for each entry, then the images in the
// same order. A claimedCount of zero or more changes the count in the head alone; the directory
// keeps its true length.
QByteArray Icon(const QList<IconEntry> &entries, int claimedCount = -1)
{
    QByteArray head(6, '\0');
    qToLittleEndian<quint16>(1, head.data() + 2);
    qToLittleEndian<quint16>(claimedCount < 0 ? entries.size() : claimedCount, head.data() + 4);
    QByteArray dir, data;
    // Counted from the true number of entries: with two, the images begin at 6 + 32 = 38.
    const int dataStart = 6 + 16 * entries.size();
    for (const IconEntry &e : entries) {
        const QByteArray dib = e.image.isEmpty() ? IconDib(e.size, e.colour, e.imageBits) : e.image;
        QByteArray d(16, '\0');
        auto *p = reinterpret_cast<uchar *>(d.data());
        // A side has one byte in the directory, and the format writes 256 as 0, which the
        // remainder gives.
        p[0] = uchar(e.size.width() % 256);
        p[1] = uchar(e.size.height() % 256);
        p[2] = uchar(e.colours);
        qToLittleEndian<quint16>(e.planes, p + 4);
        qToLittleEndian<quint16>(e.bits, p + 6);
        // The overrides change what the directory states and nothing else; the image itself is
        // still appended whole where it would have been.
        qToLittleEndian<quint32>(e.bytes ? e.bytes : dib.size(), p + 8);
        // data does not yet hold this image, so its size is where the image will begin. After one
        // 16x16 image of 32 bits (1128 bytes), the second of two lies at 38 + 1128 = 1166.
        qToLittleEndian<quint32>(e.offset ? e.offset : dataStart + data.size(), p + 12);
        dir += d;
        data += dib;
    }
    return head + dir + data;
}

// The checksum that ends a PNG chunk, worked bit by bit from the lowest bit, starting from all
// ones and inverted at the end. A wrong one could have the chunk refused before the test reaches
// what it is about.
quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffff;
    for (const char c : bytes) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xedb88320 ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// The length counts the data alone, while the checksum covers type and data. An IHDR of 13 bytes
// thus makes a chunk of 4 + 4 + 13 + 4 = 25.
QByteArray PngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(data.size(), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(body), crc.data());
    return chunk + body + crc;
}

// A PNG's header claiming a size at 16 bits a channel with an alpha channel, then one chunk of
// dataBytes of compressed data that is not what it claims, and no end.
QByteArray PngClaiming(quint32 width, quint32 height, int dataBytes)
{
    // The last three bytes stay zero: the standard compression and filtering, and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 16;
    header[9] = 6;
    // Signature, IHDR chunk and the frame of the data chunk take 8 + 25 + 12 = 45 bytes, so
    // dataBytes of 155 makes a file of 200.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header)
           + PngChunk("IDAT", QByteArray(dataBytes, '\x55'));
}

// A PNG of one colour, of the format's channels.
QByteArray Png(QSize size, QRgb colour, QImage::Format format)
{
    QImage image(size, format);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded file is complete there without
    // touching the disk.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An indexed bitmap of 1, 4 or 8 bits whose pixel at (x, y) is index(x, y), with a colour
// table of its own length; run-length coded (one pixel a run) when rle, which needs 8 bits.
QByteArray IndexedBitmap(QSize size, int bits, const QList<QRgb> &table,
                         const std::function<int(int, int)> &index, bool rle = false)
{
    QByteArray pixels;
    // Seven pixels at 4 bits are 28 bits, padded to a stride of 4 bytes.
    const int stride = (size.width() * bits + 31) / 32 * 4;
    // The height is written as positive, which means the bottom row comes first in the file.
    for (int y = size.height() - 1; y >= 0; --y) {
        QByteArray row(rle ? 0 : stride, '\0');
        for (int x = 0; x < size.width(); ++x) {
            if (rle) {
                // A run is a count and then an index; a count of 1 lets neighbouring pixels
                // differ.
                row += char(1);
                row += char(index(x, y));
                continue;
            }
            const int bit = x * bits;
            // The leftmost pixel takes the highest bits. At 4 bits, x = 0 is shifted by 4 and x =
            // 1 by 0, so both share byte 0. The index must fit in the given bits, or it would
            // spill into its neighbour.
            row[bit / 8] = char(row[bit / 8] | index(x, y) << (8 - bits - bit % 8));
        }
        // Two zero bytes end a run-length row. The length is given because a literal starting with
        // a zero byte would otherwise count as empty.
        pixels += rle ? row + QByteArray("\0\0", 2) : row;
    }
    if (rle)
        pixels += QByteArray("\0\1", 2);
    // Just the file header and info header are kept, 14 + 40 bytes; the table and pixels made here
    // follow them.
    QByteArray head = BitmapClaiming(size.width(), size.height(), bits, rle ? 1 : 0, 0).left(54);
    QByteArray colours;
    for (const QRgb colour : table) {
        const char bgra[4] = {char(qBlue(colour)), char(qGreen(colour)), char(qRed(colour)), 0};
        colours.append(bgra, 4);
    }
    auto *d = reinterpret_cast<uchar *>(head.data());
    // Three header fields must agree with the shorter table: the number of colours at 46, the
    // start of the pixels at 10 and the file's size at 2. For 6x5 at 8 bits with one colour these
    // are 1, 58 and 98.
    qToLittleEndian<quint32>(table.size(), d + 46);
    qToLittleEndian<quint32>(head.size() + colours.size(), d + 10);
    qToLittleEndian<quint32>(head.size() + colours.size() + pixels.size(), d + 2);
    return head + colours + pixels;
}

// The picture as the gallery would draw it, at twice its size: drawing looks every index up
// in the colour table.
QImage Painted(const QImage &picture)
{
    // Without smooth scaling each pixel becomes a block of 2x2 in its own colour, so picture pixel
    // (x, y) can be read back at (2x, 2y).
    QImage canvas(picture.size() * 2, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(QRect(QPoint(), canvas.size()), picture);
    return canvas;
}

// A run-length coded bitmap of 8 bits, each row in runs of 255 pixels.
QByteArray RunLengthBitmap(QSize size)
{
    QByteArray pixels;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); x += 255) {
            // A count has one byte, so a run ends at 255 pixels. A row of 1024 takes four full
            // runs and one of 4, which with the end of row makes 12 bytes.
            pixels += char(std::min(255, size.width() - x));
            pixels += char(1);
        }
        pixels += QByteArray("\0\0", 2);
    }
    return BitmapClaiming(size.width(), size.height(), 8, 1, 0) + pixels + QByteArray("\0\1", 2);
}

// The lines logged for pictures while it lives, with their debug lines turned on.
class PictureLog
{
public:
    // The lines are shared by all objects of this class, so one may live at a time; they are
    // cleared here so that a test row does not see those of the row before.
    PictureLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("vistaro.pictures.debug=true"));
        s_lines.clear();
        m_previous = qInstallMessageHandler(Keep);
    }
    // Puts the earlier handler back and clears the filter rules, so that the category returns to
    // its default for the next row.
    ~PictureLog()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    const QStringList &Lines() const { return s_lines; }

private:
    // Static, since Qt takes a plain function as its handler. Messages of other categories are
    // dropped, not passed on to the earlier handler.
    static void Keep(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "vistaro.pictures") == 0)
            s_lines << message;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

// Qt Test runs a slot once for each row its namesake ending in _data has added. A failed check
// returns from the slot, so the lines after it may rely on what it checked.
class tst_Pictures : public QObject
{
    Q_OBJECT

private slots:
    void goodCorpusLoadsAtItsSize_data();
    void goodCorpusLoadsAtItsSize();
    void otherCorpusNeverFails_data();
    void otherCorpusNeverFails();
    void notPictures_data();
    void notPictures();
    void everyIndexHasAColour_data();
    void everyIndexHasAColour();
    void costsNoMoreThanItsBounds_data();
    void costsNoMoreThanItsBounds();
    void neverOpensWhatIsNotAFile_data();
    void neverOpensWhatIsNotAFile();
    void saysWhyAPictureIsBlank_data();
    void saysWhyAPictureIsBlank();
    void extensionIgnoresCase();
    void headerWithoutPixels_data();
    void headerWithoutPixels();
    void iconImageChoice_data();
    void iconImageChoice();
};

void tst_Pictures::goodCorpusLoadsAtItsSize_data()
{
    SKIP_WITHOUT_CORPUS();
    QTest::addColumn<QString>("path");
    const QDir dir(CorpusFolder("g"));
    for (const QString &name : dir.entryList({"*.bmp"}, QDir::Files))
        QTest::newRow(qPrintable(name)) << dir.filePath(name);
}

void tst_Pictures::goodCorpusLoadsAtItsSize()
{
    QFETCH(QString, path);
    const QImage image = ReadPictureFile(path);
    QVERIFY(!image.isNull());
    // The expected size is taken from the file's own bytes, without the reader under test, so a
    // new corpus file needs no entry in a table.
    QCOMPARE(image.size(), HeaderSize(path));
}

void tst_Pictures::otherCorpusNeverFails_data()
{
    SKIP_WITHOUT_CORPUS();
    QTest::addColumn<QString>("path");
    // The folder is part of the row's name, so that files of the same name in both stay apart in
    // the results.
    for (const QString sub : {"q", "b"}) {
        const QDir dir(CorpusFolder(sub));
        for (const QString &name : dir.entryList({"*.bmp"}, QDir::Files))
            QTest::newRow(qPrintable(sub + "/" + name)) << dir.filePath(name);
    }
}

void tst_Pictures::otherCorpusNeverFails()
{
    QFETCH(QString, path);
    // A picture or nothing; a picture that comes is whole, and can be drawn.
    const QImage image = ReadPictureFile(path);
    // A blank is as good an answer as a picture here; the test is about what happens when
    // something does come.
    if (image.isNull())
        return;
    QVERIFY(image.width() > 0 && image.height() > 0);
    // An indexed picture must bring a full table, 256 colours at 8 bits or 2 at 1 bit, since its
    // pixels may hold any index.
    if (image.colorCount() > 0)
        QCOMPARE(image.colorCount(), 1 << image.depth());
    QCOMPARE(Painted(image).size(), image.size() * 2);
}

void tst_Pictures::notPictures_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray good = Encoded(QImage(40, 30, QImage::Format_RGB32));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("not a picture at all");
    // 54 bytes are the two headers of a bitmap with none of its rows.
    QTest::newRow("header only") << good.left(54);
    QTest::newRow("PNG in a .bmp") << QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');
}

void tst_Pictures::notPictures()
{
    QFETCH(QByteArray, content);
    Sandbox sandbox;
    QVERIFY(ReadPictureFile(sandbox.File("x.bmp", content)).isNull());
}

void tst_Pictures::everyIndexHasAColour_data()
{
    QTest::addColumn<QByteArray>("bmp");
    QTest::addColumn<QList<QRgb>>("table"); // as the file has it
    QTest::addColumn<int>("highest");       // index, in every other pixel

    const QList<QRgb> one{qRgb(200, 30, 40)}, two{qRgb(200, 30, 40), qRgb(10, 220, 30)};
    // A chequered pattern: index 0 where x + y is even, highest where it is odd. The test works
    // out the same pattern again, so the two must change together.
    const auto rows = [](int highest) {
        return [highest](int x, int y) { return (x + y) % 2 ? highest : 0; };
    };
    QTest::newRow("8 bits, one colour, pixels of 255")
        << IndexedBitmap({6, 5}, 8, one, rows(255)) << one << 255;
    QTest::newRow("4 bits, two colours, pixels of 15")
        << IndexedBitmap({7, 4}, 4, two, rows(15)) << two << 15;
    QTest::newRow("1 bit, one colour") << IndexedBitmap({9, 3}, 1, one, rows(1)) << one << 1;
    QTest::newRow("run-length coded, one colour, pixels of 255")
        << IndexedBitmap({5, 6}, 8, one, rows(255), true) << one << 255;
}

void tst_Pictures::everyIndexHasAColour()
{
    QFETCH(QByteArray, bmp);
    QFETCH(QList<QRgb>, table);
    QFETCH(int, highest);

    Sandbox sandbox;
    const QImage image = ReadPictureFile(sandbox.File("indexed.bmp", bmp));
    QVERIFY(!image.isNull());
    // The depth is the image's own, not the file's: QImage has no indexed format of 4 bits, so the
    // 4-bit row must arrive with 8 bits and 256 colours.
    QCOMPARE(image.colorCount(), 1 << image.depth());
    const QImage painted = Painted(image);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int index = (x + y) % 2 ? highest : 0;
            // An index beyond the file's own table is opaque black.
            const QRgb colour = index < table.size() ? table[index] : qRgb(0, 0, 0);
            QCOMPARE(QColor(painted.pixel(2 * x, 2 * y)), QColor(colour));
        }
}

void tst_Pictures::costsNoMoreThanItsBounds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QSize>("size"); // invalid for a blank cell

    // The claim would take 256 MiB at 4 bytes a pixel, from a file with 16 bytes of pixel data.
    QTest::newRow("70 bytes claiming 8192 x 8192 at 24 bits")
        << "bomb.bmp" << BitmapClaiming(8192, 8192, 24, 0, 16) << QSize();
    QTest::newRow("a cut PNG icon claiming 8192 x 8192 at 16 bits a channel")
        << "bomb.ico" << PngClaiming(8192, 8192, 155) << QSize();
    // Within the allocation limit, but not what their files can fill.
    QTest::newRow("70 bytes claiming 4096 x 4096 at 24 bits")
        << "rows.bmp" << BitmapClaiming(4096, 4096, 24, 0, 16) << QSize();
    QTest::newRow("70 bytes claiming 4096 x 4096, from the top down")
        << "down.bmp" << BitmapClaiming(4096, -4096, 24, 0, 16) << QSize();
    // 2048 bytes hold at most 1024 runs of 255 pixels, 261120 in all, against the 67108864
    // claimed.
    QTest::newRow("2 KB of run-length data claiming 8192 x 8192")
        << "runs.bmp" << BitmapClaiming(8192, 8192, 8, 1, 2048) << QSize();
    QTest::newRow("a PNG icon of 1 KB claiming 2048 x 4096")
        << "png.ico" << PngClaiming(2048, 4096, 1000) << QSize();
    // The directory's 0x0 reads as 256x256, while the PNG inside claims far more, so the cost has
    // to be judged by the image's own header.
    QTest::newRow("a PNG image in an icon, of 1 KB claiming 2048 x 4096")
        << "inside.ico" << Icon({{{0, 0}, 32, 0, 1, 0, 32, PngClaiming(2048, 4096, 1000)}})
        << QSize();
    // The lowest 32-bit height has no positive counterpart in 32 bits, and at 4 bytes a pixel the
    // product is 2^64 - 2^33, more than a signed 64-bit number holds. A check that overflowed
    // could let these through.
    constexpr qint32 most = std::numeric_limits<qint32>::max();
    QTest::newRow("the largest bitmap a header can claim")
        << "most.bmp" << BitmapClaiming(most, std::numeric_limits<qint32>::min(), 32, 0, 16)
        << QSize();
    QTest::newRow("the largest run-length bitmap a header can claim")
        << "most.bmp" << BitmapClaiming(most, most, 8, 1, 16) << QSize();
    QTest::newRow("the largest PNG a header can claim")
        << "most.ico" << PngClaiming(0xffffffff, 0xffffffff, 16) << QSize();
    QTest::newRow("run-length data at 128 pixels a byte")
        << "fine.bmp" << RunLengthBitmap({1024, 1024}) << QSize(1024, 1024);
    // In memory this takes 1024 x 1024 x 4 bytes, the 4 MiB that the watch must notice.
    QTest::newRow("a real picture of 4 MiB")
        << "real.bmp" << Encoded(QImage(1024, 1024, QImage::Format_RGB32)) << QSize(1024, 1024);
}

void tst_Pictures::costsNoMoreThanItsBounds()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QSize, size);

    Sandbox sandbox;
    const QString path = sandbox.File(name, content);
    // Placed after the file is written and just before the read, so that the read is what gets
    // measured.
    const LargestAllocation allocation;
    const QImage image = ReadPictureFile(path);
    // A null image has the size 0x0, while the table's invalid QSize is -1 x -1, so the two are
    // matched up here.
    QCOMPARE(image.size(), size.isValid() ? size : QSize(0, 0));
    // Where allocations cannot be watched, the check of the size above still counts.
    if (!LargestAllocation::Watched())
        return;
    // A real picture shows that the watch sees the allocations.
    if (size.isValid())
        QVERIFY(allocation.Bytes() >= size_t(image.sizeInBytes()));
    else
        QVERIFY2(allocation.Bytes() < 1024 * 1024,
                 qPrintable(QStringLiteral("%1 bytes").arg(allocation.Bytes())));
}

void tst_Pictures::neverOpensWhatIsNotAFile_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QSize>("expected");
    // Opening a FIFO for reading would wait for a writer for ever.
    QTest::newRow("FIFO") << QStringList{"x.bmp|"} << QSize();
    QTest::newRow("folder") << QStringList{"x.bmp/"} << QSize();
    QTest::newRow("dangling link") << QStringList{"x.bmp>gone.bmp"} << QSize();
    QTest::newRow("missing file") << QStringList{} << QSize();
    // The picture comes first in the list, and the link that is read points at it.
    QTest::newRow("link to a picture is followed")
        << QStringList{"real.bmp@8x6", "x.bmp>real.bmp"} << QSize(8, 6);
}

void tst_Pictures::neverOpensWhatIsNotAFile()
{
    QFETCH(QStringList, entries);
    QFETCH(QSize, expected);
    Sandbox sandbox;
    MakeEntries(sandbox, entries);
    // If the FIFO were opened, this call would not return, and the row would hang here instead of
    // failing a comparison.
    const QImage image = ReadPictureFile(sandbox.PathOf("x.bmp"));
    QCOMPARE(image.isNull(), !expected.isValid());
    if (expected.isValid())
        QCOMPARE(image.size(), expected);
}

void tst_Pictures::saysWhyAPictureIsBlank_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written to name, unless empty
    QTest::addColumn<QString>("why");        // empty for a picture, which logs nothing

    const QStringList none;
    QTest::newRow("a picture") << QStringList{"pic.bmp"} << "pic.bmp" << QByteArray() << "";
    QTest::newRow("a FIFO") << QStringList{"pipe.bmp|"} << "pipe.bmp" << QByteArray()
                            << "not a regular file";
    QTest::newRow("a folder") << QStringList{"old.bmp/"} << "old.bmp" << QByteArray()
                              << "not a regular file";
    QTest::newRow("missing") << none << "gone.ico" << QByteArray() << "missing";
    QTest::newRow("another extension") << none << "pic.png" << QByteArray("x") << "not a type";
    QTest::newRow("text") << none << "text.bmp" << QByteArray("not a picture") << "bad header";
    // 64 rows of 192 bytes need 12288 bytes, and the file has 16.
    QTest::newRow("rows beyond its file")
        << none << "cut.bmp" << BitmapClaiming(64, 64, 24, 0, 16) << "too large for its data";
    // The head of an icon (type 1) whose count is zero. The length is given because the literal is
    // full of zero bytes.
    QTest::newRow("an icon without images")
        << none << "empty.ico" << QByteArray("\0\0\1\0\0\0", 6) << "bad header";
    // The pixel data is complete, 8 rows of 24 bytes, so the plane count at offset 26, which must
    // be 1, is the one thing wrong.
    QByteArray twoPlanes = BitmapClaiming(8, 8, 24, 0, 8 * 8 * 3);
    twoPlanes[26] = 2;
    QTest::newRow("a bitmap of two planes") << none << "planes.bmp" << twoPlanes << "bad header";
    // The image is cut from 4264 bytes to 200, and the directory states the cut size. The entry
    // therefore lies within the file, and it is the rows that run beyond the image.
    QTest::newRow("an icon image's rows beyond it")
        << none << "cut.ico"
        << Icon({{{32, 32}, 32, 0, 1, 0, 32, IconDib({32, 32}, qRgb(1, 2, 3), 32).left(200)}})
        << "too large for its data";
    QTest::newRow("run-length data claiming more pixels than a picture may have")
        << none << "huge.bmp" << BitmapClaiming(8200, 8200, 8, 1, 17000) << "too large";
    // More data than the check of its size against its file asks for, so that only the
    // allocation limit stands in its way.
    QTest::newRow("beyond the allocation limit")
        << none << "big.ico" << PngClaiming(8192, 8192, 20000) << "too large";
    // Small enough in its claim, and its chunks have correct checksums, but a byte of 0x55 cannot
    // start a zlib stream, so the failure comes from the decoder itself.
    QTest::newRow("pixel data the decoder cannot read")
        << none << "bad.ico" << PngClaiming(4, 4, 100) << "decoder error";
}

void tst_Pictures::saysWhyAPictureIsBlank()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, why);

    // Checked in each row, so it also shows that the previous row's PictureLog put the filter
    // rules back.
    QVERIFY(!lcPictures().isDebugEnabled()); // off unless asked for
    Sandbox sandbox;
    MakeEntries(sandbox, entries);
    if (!content.isEmpty())
        sandbox.File(name, content);
    const PictureLog log;
    QCOMPARE(ReadPictureFile(sandbox.PathOf(name)).isNull(), !why.isEmpty());
    if (why.isEmpty()) {
        QCOMPARE(log.Lines(), QStringList());
        return;
    }
    QCOMPARE(log.Lines().size(), 1);
    // Just the start of the line is fixed, path and reason; the reader may add details after them.
    QVERIFY2(log.Lines()[0].startsWith(sandbox.PathOf(name) + ": " + why),
             qPrintable(log.Lines()[0]));
}

void tst_Pictures::extensionIgnoresCase()
{
    Sandbox sandbox;
    sandbox.Picture("UPPER.BMP", {9, 7});
    QCOMPARE(ReadPictureFile("UPPER.BMP").size(), QSize(9, 7)); // a bare name, from here
    // Only the extension decides: a bitmap named like an icon is not read as a bitmap.
    sandbox.Picture("bitmap.ico", {9, 7});
    QVERIFY(ReadPictureFile("bitmap.ico").isNull());
    sandbox.Picture("png.ico", {5, 4}, Qt::red, "PNG");
    // An .ico file may be a bare PNG with no icon directory; the same kind of content under .png
    // is refused below.
    QCOMPARE(ReadPictureFile("png.ico").size(), QSize(5, 4));
    sandbox.Picture("picture.png", {5, 4}, Qt::red, "PNG");
    QVERIFY(ReadPictureFile("picture.png").isNull());
}

void tst_Pictures::headerWithoutPixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("room");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("pixels");

    QTest::newRow("room: the pixels") << QSize(600, 500) << true << false << true;
    QTest::newRow("no room: the header alone") << QSize(600, 500) << false << false << false;
    QTest::newRow("stopped: the rows beyond the header left in the file")
        << QSize(600, 500) << true << true << false;
    // 20x10 pixels are at most 800 bytes of rows, so they came in with the header before the stop
    // flag could matter; 600x500 needs at least 900000.
    QTest::newRow("stopped, but every row read with the header")
        << QSize(20, 10) << true << true << true;
}

void tst_Pictures::headerWithoutPixels()
{
    QFETCH(QSize, size);
    QFETCH(bool, room);
    QFETCH(bool, stopped);
    QFETCH(bool, pixels);

    Sandbox sandbox;
    const QString path = sandbox.Picture("plain.bmp", size, Qt::darkMagenta);
    ReadBuffer buffer;
    // Set before the read starts and never changed, so the outcome does not depend on timing.
    const std::atomic<bool> stop = stopped;
    const PictureRead read = ReadPicture(
        QFile::encodeName(path), buffer,
        [room](const PictureRead &found) {
            // The reader asks for a target once it knows size and format; a null image tells it
            // that no pixels are wanted.
            return room ? QImage(found.size, found.format) : QImage();
        },
        &stop);
    // The size and kind come from the header, whatever is left in the file.
    QCOMPARE(read.size, size);
    QCOMPARE(read.format, QImage::Format_RGB32);
    QCOMPARE(read.identity.size, QFileInfo(path).size());
    QCOMPARE(read.pixels.isNull(), !pixels);
    if (pixels)
        QCOMPARE(read.pixels, ReadPictureFile(path));
}

// Each image in an icon has a colour of its own where it matters, so the colour read back tells
// which entry was chosen.
void tst_Pictures::iconImageChoice_data()
{
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRgb>("colour");

    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    // The 48x48 image is larger and has as many colours, yet 32x32 goes first; among those of that
    // size the 32 bits beat the 8.
    QTest::newRow("32x32 with the most colours") << Icon(
        {{{16, 16}, 32, red}, {{32, 32}, 8, green}, {{32, 32}, 32, blue}, {{48, 48}, 32, red}})
                                                 << QSize(32, 32) << blue;
    QTest::newRow("no 32x32: the largest")
        << Icon({{{16, 16}, 32, red}, {{48, 48}, 32, green}, {{24, 24}, 32, blue}}) << QSize(48, 48)
        << green;
    // 65535 entries would need 1048560 bytes of directory, and the whole file has 1150, so the
    // count cannot be taken at its word.
    QTest::newRow("a header claiming 65535 images for one")
        << Icon({{{16, 16}, 32, red}}, 65535) << QSize(16, 16) << red;
    // Colours are compared as colours, whether the directory gives bits or a count.
    QTest::newRow("16 colours against 8 bits")
        << Icon({{{32, 32}, 0, red, 1, 16, 4}, {{32, 32}, 8, green, 1, 0, 8}}) << QSize(32, 32)
        << green;
    QTest::newRow("32 bits against 8 bits with both fields zero")
        << Icon({{{32, 32}, 0, red, 1, 0, 8}, {{32, 32}, 32, green}}) << QSize(32, 32) << green;
    QTest::newRow("both fields zero: the image's own header")
        << Icon({{{32, 32}, 8, red, 1, 0, 8}, {{32, 32}, 0, green, 1, 0, 32}}) << QSize(32, 32)
        << green;
    QTest::newRow("equal colours: the first")
        << Icon({{{32, 32}, 32, red}, {{32, 32}, 32, green}}) << QSize(32, 32) << red;
    // 65534 times 62977 is 4127134718, beyond the 2147483647 of an int. Such an entry loses even
    // to a 16x16, although its own size would be preferred.
    QTest::newRow("bits times planes beyond an int ranks last")
        << Icon({{{16, 16}, 32, red}, {{32, 32}, 65534, green, 62977}}) << QSize(16, 16) << red;
    QTest::newRow("more than 32 bits ranks last")
        << Icon({{{32, 32}, 32, red}, {{32, 32}, 64, green}}) << QSize(32, 32) << red;
    // 256 is stored as 0 in the directory; read as zero, these entries would lose to the 48x48.
    QTest::newRow("no 32x32: of the largest, the most colours")
        << Icon({{{256, 256}, 4, red, 1, 16, 4},
                 {{256, 256}, 8, green, 1, 0, 8},
                 {{256, 256}, 32, blue},
                 {{48, 48}, 32, green}})
        << QSize(256, 256) << blue;
    // The directory says the same of all three, so their headers decide: 4, 32 and 8 bits. The
    // best stands in the middle, so taking the first or the last would fail.
    QTest::newRow("no 32x32, both fields zero: of the largest, the most colours by their headers")
        << Icon({{{256, 256}, 0, red, 1, 0, 4},
                 {{256, 256}, 0, green, 1, 0, 32},
                 {{256, 256}, 0, blue, 1, 0, 8}})
        << QSize(256, 256) << green;
    const QRgb grey = qRgb(128, 128, 128);
    // Four channels of 8 bits count as 32 and beat the bitmap's 8; counting the bits of one
    // channel would make it a tie, which the first entry wins.
    QTest::newRow("both fields zero: a PNG's own header, red, green, blue and alpha of 8 bits")
        << Icon({{{256, 256}, 0, red, 1, 0, 8},
                 {{256, 256}, 0, green, 1, 0, 32, Png({256, 256}, green, QImage::Format_ARGB32)}})
        << QSize(256, 256) << green;
    // Grey has a single channel, so this PNG counts as 8 bits and loses to the 32-bit bitmap after
    // it.
    QTest::newRow("both fields zero: a PNG's own header, grey of 8 bits")
        << Icon({{{32, 32}, 0, grey, 1, 0, 32, Png({32, 32}, grey, QImage::Format_Grayscale8)},
                 {{32, 32}, 0, red, 1, 0, 32}})
        << QSize(32, 32) << red;
    // Its 64 bits a pixel come from the PNG's own header, so they do not rank it last as a 64
    // stated in the directory does.
    QTest::newRow("both fields zero: a PNG of 16 bits a channel is sound")
        << Icon({{{48, 48}, 0, green, 1, 0, 32, Png({48, 48}, green, QImage::Format_RGBA64)},
                 {{16, 16}, 32, red}})
        << QSize(48, 48) << green;
    // An entry that cannot be read is passed over, and the rest still considered.
    QTest::newRow("an entry past the end of the file, then a sound 32x32")
        << Icon({{{32, 32}, 32, red, 1, 0, 32, {}, 1'000'000}, {{32, 32}, 8, green, 1, 0, 8}})
        << QSize(32, 32) << green;
    // The offset is right but the stated length is not, so start and length have to be checked
    // together against the file's size.
    QTest::newRow("an entry running past the end of the file, then a smaller one")
        << Icon({{{48, 48}, 32, red, 1, 0, 32, {}, 0, 1'000'000}, {{16, 16}, 32, green}})
        << QSize(16, 16) << green;
    // Offset 6 is where the directory begins; with two entries no image can start before 38.
    QTest::newRow("an entry in the directory, then a smaller one")
        << Icon({{{48, 48}, 32, red, 1, 0, 32, {}, 6}, {{16, 16}, 32, green}}) << QSize(16, 16)
        << green;
    // The directory's entry is sound and of the preferred size, so the fault shows only when the
    // image itself is looked at.
    QTest::newRow("a 32x32 entry that is no picture, then a smaller one")
        << Icon({{{32, 32}, 32, red, 1, 0, 32, QByteArray(2000, 'x')}, {{16, 16}, 32, green}})
        << QSize(16, 16) << green;
    QTest::newRow("a 32x32 entry of zeros, then a smaller one")
        << Icon({{{32, 32}, 32, red, 1, 0, 32, QByteArray(2000, '\0')}, {{16, 16}, 32, green}})
        << QSize(16, 16) << green;
}

void tst_Pictures::iconImageChoice()
{
    QFETCH(QByteArray, icon);
    QFETCH(QSize, size);
    QFETCH(QRgb, colour);
    Sandbox sandbox;
    const QImage image = ReadPictureFile(sandbox.File("i.ico", icon));
    QCOMPARE(image.size(), size);
    // The images are of one colour, so one pixel is enough; the size checked just before keeps the
    // point inside the image.
    QCOMPARE(QColor(image.pixel(size.width() / 2, size.height() / 2)), QColor(colour));
}

// Supplies main, which runs the slots. The moc output is included after it because the class with
// Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
