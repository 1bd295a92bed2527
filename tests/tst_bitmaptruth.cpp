// The pixels of bitmaps and icons of every variant, written from known patterned values, as
// read and as painted: each compared with what the file means, computed from the same values.

#include <cstring>

#include <QtTest>

#include "BitmapWriter.h"
#include "Driver.h"
#include "PixelDifference.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"
#include "platform/pictures/PictureFile.h"

// These are data-driven Qt tests: a _data function fills a table, and the test of the same name
// runs once for each of its rows. A writer turns a variant into a Fixture, which holds both the
// file's bytes and the picture expected from them. For bitmap() and icon() the bytes go into a
// Sandbox file, Read() decodes it, and the text from PixelDifference must be empty. painted()
// sends its fixtures through a whole form instead and compares a grab of the viewport. The tests
// share only the read buffer, which is refilled before each read.
Q_DECLARE_METATYPE(BitmapVariant)
Q_DECLARE_METATYPE(IconVariant)
Q_DECLARE_METATYPE(Fixture)

namespace {

// Adds to the table of the running _data function, so the "variant" column must exist first. The
// bytes from qPrintable die at the end of the statement; newRow keeps its own copy of the name.
void Row(const QString &name, const BitmapVariant &variant)
{
    QTest::newRow(qPrintable(name)) << variant;
}

// Masks are given as red, green, blue and, where wanted, alpha. A row that needs another coding,
// or alpha all 0, changes the returned variant before adding it.
BitmapVariant Fields(QSize size, int bits, ChannelMasks masks, int header = 40)
{
    BitmapVariant v{size, bits, header, BitmapCoding::BitFields, masks};
    return v;
}

// Reads the file as the gallery's pipeline does: into a picture that holds garbage, with a
// buffer that holds the last file's bytes, so that nothing left unwritten passes for a pixel.
QImage Read(const QString &path)
{
    // One buffer serves every read and is filled anew with 0xe7 each time. A decoder that uses
    // bytes it has not yet read then gets the same wrong values on every run, not zeros that could
    // pass for black.
    static ReadBuffer buffer;
    std::memset(buffer.Data(), 0xe7, ReadBuffer::Capacity);
    return ReadPicture(QFile::encodeName(path), buffer,
                       [](const PictureRead &found) {
                           // The reader calls this with the size and format it found, then decodes
                           // into the picture returned. QImage leaves new pixels uninitialised, so
                           // without the fill an unwritten pixel would differ from run to run.
                           QImage picture(found.size, found.format);
                           // A picture that could not be allocated is null and has no bits to
                           // fill; it goes back to the reader as it is.
                           if (!picture.isNull())
                               std::memset(picture.bits(), 0x5a, picture.sizeInBytes());
                           return picture;
                       })
        .pixels;
}

} // namespace

class tst_BitmapTruth : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test and its data function. Without it the
    // application name would default to that of the executable.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void bitmap_data();
    void bitmap();
    void icon_data();
    void icon();
    void painted_data();
    void painted();
};

// Rows in a bitmap are padded to a multiple of 4 bytes. At 1 bit, 32 pixels fill 4 bytes exactly,
// while 33 need 5 and are stored in 8, so widths 1 to 33 cross that step.
void tst_BitmapTruth::bitmap_data()
{
    QTest::addColumn<BitmapVariant>("variant");

    // Every row padding, at every depth.
    for (const int bits : {1, 2, 4, 8, 16, 24, 32})
        for (int width = 1; width <= 33; ++width)
            Row(QStringLiteral("%1 bits, %2 wide").arg(bits).arg(width), {{width, 3}, bits});
    // A 64-bit pixel takes 8 bytes, so no width needs padding and a few are enough.
    for (const int width : {1, 2, 3, 33})
        Row(QStringLiteral("64 bits, %1 wide").arg(width), {{width, 3}, 64});
    for (const int bits : {1, 2, 4, 8, 16, 24, 32, 64}) {
        BitmapVariant v{{13, 5}, bits};
        v.topDown = true;
        Row(QStringLiteral("%1 bits, top-down").arg(bits), v);
    }

    // Every header, at the depths it allows.
    for (const int bits : {1, 4, 8, 24}) {
        // The 12-byte header differs most: its colour table has 3 bytes to an entry, where the
        // later headers have 4.
        for (const int header : {12, 16, 64}) {
            Row(QStringLiteral("OS/2 %1-byte header, %2 bits").arg(header).arg(bits),
                {{19, 7}, bits, header});
        }
    }
    for (const int header : {40, 52, 56, 108, 124})
        for (const int bits : {1, 4, 8, 16, 24, 32})
            Row(QStringLiteral("%1-byte header, %2 bits").arg(header).arg(bits),
                {{19, 7}, bits, header});
    {
        BitmapVariant v{{19, 7}, 8, 124};
        v.topDown = true;
        Row("124-byte header, top-down", v);
    }

    // Bit fields: each channel scaled from its own width, bits outside every mask ignored,
    // alpha only where the file gives an alpha mask.
    const QSize f(23, 9);
    // 0xf800 covers bits 11 to 15, 0x07e0 bits 5 to 10 and 0x001f bits 0 to 4, so green has 64
    // levels where red and blue have 32.
    Row("16 bits, 5-6-5", Fields(f, 16, {0xf800, 0x07e0, 0x001f}));
    Row("16 bits, 5-5-5", Fields(f, 16, {0x7c00, 0x03e0, 0x001f}));
    // With a 40-byte header the three masks follow it; from 52 bytes on they are part of it. The
    // same masks must be found in both places.
    Row("16 bits, 5-6-5, 52-byte header", Fields(f, 16, {0xf800, 0x07e0, 0x001f}, 52));
    Row("16 bits, 5-6-5, 124-byte header", Fields(f, 16, {0xf800, 0x07e0, 0x001f}, 124));
    Row("16 bits, 1-5-5-5 with alpha, 56-byte header",
        Fields(f, 16, {0x7c00, 0x03e0, 0x001f, 0x8000}, 56));
    Row("16 bits, 1-5-5-5 with alpha, 108-byte header",
        Fields(f, 16, {0x7c00, 0x03e0, 0x001f, 0x8000}, 108));
    {
        BitmapVariant v = Fields(f, 16, {0x7c00, 0x03e0, 0x001f, 0x8000});
        // A 40-byte header has no field for an alpha mask; this coding puts a fourth mask after
        // the other three.
        v.coding = BitmapCoding::AlphaBitFields;
        Row("16 bits, 1-5-5-5 with alpha bit fields", v);
    }
    {
        BitmapVariant v = Fields(f, 16, {0x7c00, 0x03e0, 0x001f, 0x8000}, 124);
        v.zeroAlpha = true;
        Row("16 bits, 1-5-5-5, alpha all 0: opaque", v);
    }
    Row("16 bits, 4-4-4-4 with alpha", Fields(f, 16, {0x0f00, 0x00f0, 0x000f, 0xf000}, 124));
    Row("16 bits, 4-4-4 and 4 unused", Fields(f, 16, {0x0f00, 0x00f0, 0x000f}, 124));
    // 40 bytes and three masks of 4 make 52, so this header ends before the alpha mask.
    Row("16 bits, 4-4-4-4, alpha mask beyond a 52-byte header",
        Fields(f, 16, {0x0f00, 0x00f0, 0x000f, 0xf000}, 52));
    // From here widths are uneven. A 1-bit channel knows only none and full, while 0x7fe0 covers
    // bits 5 to 14, and its 1024 levels must come down to 256.
    Row("16 bits, 2-3-1 and 10 unused", Fields(f, 16, {0x0030, 0x000e, 0x0001}));
    Row("16 bits, 1-10-5", Fields(f, 16, {0x8000, 0x7fe0, 0x001f}));
    Row("16 bits, 1-9-2-4 with alpha", Fields(f, 16, {0x8000, 0x7fc0, 0x0030, 0x000f}, 124));
    Row("32 bits, 8-8-8", Fields(f, 32, {0xff0000, 0xff00, 0xff}));
    Row("32 bits, 8-8-8 reversed", Fields(f, 32, {0xff, 0xff00, 0xff0000}));
    Row("32 bits, 8-8-8-8 with alpha", Fields(f, 32, {0xff0000, 0xff00, 0xff, 0xff000000}, 124));
    {
        BitmapVariant v = Fields(f, 32, {0xff0000, 0xff00, 0xff, 0xff000000});
        v.coding = BitmapCoding::AlphaBitFields;
        Row("32 bits, 8-8-8-8 with alpha bit fields", v);
    }
    {
        BitmapVariant v = Fields(f, 32, {0xff0000, 0xff00, 0xff, 0xff000000}, 56);
        v.zeroAlpha = true;
        Row("32 bits, 8-8-8-8, alpha all 0: opaque", v);
    }
    Row("32 bits, 10-10-10-2 with alpha",
        Fields(f, 32, {0x3ff00000, 0x000ffc00, 0x000003ff, 0xc0000000}, 124));
    Row("32 bits, 10-10-10 and 2 unused", Fields(f, 32, {0x3ff00000, 0x000ffc00, 0x000003ff}));
    Row("32 bits, 11-11-10", Fields(f, 32, {0xffe00000, 0x001ffc00, 0x000003ff}));
    // Channels of 16, 20, 18 and 17 bits follow, far wider than the 8 bits they end up in.
    Row("32 bits, 16-12-4", Fields(f, 32, {0xffff0000, 0x0000fff0, 0x0000000f}));
    Row("32 bits, 20-4-8", Fields(f, 32, {0xfffff000, 0x00000f00, 0x000000ff}));
    Row("32 bits, 7-18-7", Fields(f, 32, {0xfe000000, 0x01ffff80, 0x0000007f}));
    Row("32 bits, 6-17-5-4 with alpha",
        Fields(f, 32, {0xfc000000, 0x03fffe00, 0x000001f0, 0x0000000f}, 56));
    Row("32 bits, 1-1-1-1 with alpha and 28 unused", Fields(f, 32, {0x8, 0x4, 0x2, 0x1}, 124));
    for (const int header : {40, 52, 56, 108, 124})
        Row(QStringLiteral("24 bits, 8-8-8, %1-byte header").arg(header),
            Fields(f, 24, {0xff0000, 0xff00, 0xff}, header));
    // Pixels of 3 bytes give rows of 3, 6, 9 and 12 bytes, so these four widths cover paddings of
    // 1, 2, 3 and 0.
    for (int width = 1; width <= 4; ++width)
        Row(QStringLiteral("24 bits, 8-8-8, %1 wide").arg(width),
            Fields({width, 3}, 24, {0xff0000, 0xff00, 0xff}));
    Row("24 bits, 8-8-8 reversed", Fields(f, 24, {0xff, 0xff00, 0xff0000}));
    Row("24 bits, 12-5-3 and 4 unused", Fields(f, 24, {0xfff000, 0x000f80, 0x000070}));
    Row("24 bits, 6-6-6-6 with alpha",
        Fields(f, 24, {0xfc0000, 0x03f000, 0x000fc0, 0x00003f}, 124));
    {
        BitmapVariant v = Fields(f, 24, {0xfe0000, 0x01fc00, 0x0003f8, 0x000007});
        v.coding = BitmapCoding::AlphaBitFields;
        Row("24 bits, 7-7-7-3 with alpha bit fields", v);
    }
    // The pixel has bits 0 to 23 and this alpha mask covers 24 to 31, so no pixel can hold any
    // alpha.
    Row("24 bits, 8-8-8, an alpha mask beyond the pixel: opaque",
        Fields(f, 24, {0xff0000, 0xff00, 0xff, 0xff000000}, 56));
    // The red mask covers bits 16 to 31, of which the pixel supplies only 16 to 23.
    Row("24 bits, a red mask of 16 bits, 8 of them beyond the pixel",
        Fields(f, 24, {0xffff0000, 0xff00, 0xff}, 108));

    // Colour tables shorter and longer than the depth allows, and pixels after a gap.
    for (const auto &[bits, entries] :
         {std::pair{1, 1}, {2, 3}, {4, 5}, {8, 20}, {4, 256}, {8, 300}, {1, 16}}) {
        // The first four tables are short: 2 bits can name four colours, but the table has three.
        // The last three are long: 4 bits reach only 16 of 256 entries.
        BitmapVariant v{{29, 11}, bits};
        v.tableEntries = entries;
        Row(QStringLiteral("%1 bits, a colour table of %2").arg(bits).arg(entries), v);
    }
    {
        BitmapVariant v{{29, 11}, 8, 12};
        // A 12-byte header has no colour count, so a short table shows only in where the pixels
        // start: 252 entries of 3 bytes take 756 bytes, not 768.
        v.tableEntries = 252;
        Row("OS/2 1.x header, 8 bits, a colour table of 252", v);
    }
    // Pixels must be found by the offset in the file header, not by adding up what precedes them.
    // None of these gaps is a multiple of 4, so the pixels can't be reached by rounding up either.
    for (const auto &[bits, header, gap] :
         {std::tuple{8, 40, 37}, {24, 40, 5}, {1, 40, 2}, {8, 12, 10}, {8, 64, 9}, {32, 124, 3}}) {
        BitmapVariant v{{29, 11}, bits, header};
        v.gap = gap;
        Row(QStringLiteral("%1 bits, %2-byte header, pixels %3 bytes after the table")
                .arg(bits)
                .arg(header)
                .arg(gap),
            v);
    }
    {
        BitmapVariant v = Fields({29, 11}, 16, {0xf800, 0x07e0, 0x001f});
        // After the 14-byte file header come 40 bytes of header, 12 of masks and 6 of gap, so the
        // pixels start at byte 72.
        v.gap = 6;
        Row("16 bits, 5-6-5, pixels 6 bytes after the masks", v);
    }

    // Run-length coding, with pixels the file never writes (transparent).
    for (const auto &[name, bits, coding, header] : {std::tuple{"RLE8", 8, BitmapCoding::Rle8, 40},
                                                     {"RLE4", 4, BitmapCoding::Rle4, 40},
                                                     {"RLE24", 24, BitmapCoding::Rle24, 64}}) {
        // A run's length is one byte, at most 255, so a row of 300 can't be a single run.
        for (const int width : {1, 2, 3, 8, 17, 32, 33, 300})
            Row(QStringLiteral("%1, %2 wide").arg(name).arg(width),
                {{width, 5}, bits, header, coding});
        for (const QSize size : {QSize(8, 7), QSize(21, 9), QSize(300, 9)}) {
            BitmapVariant v{size, bits, header, coding};
            v.skips = true;
            Row(QStringLiteral("%1, %2 x %3, skips").arg(name).arg(size.width()).arg(size.height()),
                v);
        }
    }
    {
        BitmapVariant v{{21, 9}, 8, 40, BitmapCoding::Rle8};
        v.tableEntries = 12;
        v.skips = true;
        Row("RLE8, a colour table of 12", v);
    }
    // 1-D Huffman, with every code of both colours.
    for (const int width : {1, 2, 8, 33, 300, 3000, 60'000})
        Row(QStringLiteral("1-D Huffman, %1 wide").arg(width),
            {{width, 8}, 1, 64, BitmapCoding::Huffman});
    {
        // No index is left over to stand for transparent.
        BitmapVariant v{{600, 9}, 8, 40, BitmapCoding::Rle8};
        v.skips = true;
        Row("RLE8, every index used, skips", v);
    }
    {
        BitmapVariant v{{21, 9}, 8, 64, BitmapCoding::Rle8};
        v.gap = 7;
        Row("RLE8, OS/2 2.x header, pixels after a gap", v);
    }

    // Embedded PNG.
    Row("PNG, 40-byte header", {{27, 13}, 0, 40, BitmapCoding::Png});
    // The bit count is 0 for an embedded PNG, which carries its own depth.
    Row("PNG, 124-byte header", {{27, 13}, 0, 124, BitmapCoding::Png});

    // Larger than the head the reader takes first, and than its read buffer: rows longer
    // than the buffer, and more rows than it holds.
    Row("8 bits, taller than the head", {{64, 100}, 8});
    // The uncompressed rows named as longer than the buffer take 270,000 to 300,000 bytes; this
    // one takes 2,200,000 / 8 = 275,000. If ReadBuffer::Capacity grows past that, they must be
    // widened or they stop testing split rows.
    Row("1 bit, rows longer than the buffer", {{2'200'000, 2}, 1});
    Row("4 bits, rows longer than the buffer", {{600'000, 2}, 4});
    Row("24 bits, rows longer than the buffer", {{90'000, 3}, 24});
    {
        BitmapVariant v{{70'000, 3}, 32};
        v.topDown = true;
        Row("32 bits, top-down, rows longer than the buffer", v);
    }
    // 301 pixels take 903 bytes, padded to 904; 400 such rows make 361,600 bytes, so the file
    // needs several fills of the buffer.
    Row("24 bits, more rows than the buffer holds", {{301, 400}, 24});
    {
        BitmapVariant v{{1000, 301}, 8};
        v.topDown = true;
        Row("8 bits, top-down, more rows than the buffer holds", v);
    }
    Row("16 bits, 5-6-5, more rows than the buffer holds",
        Fields({257, 700}, 16, {0xf800, 0x07e0, 0x001f}));
    Row("24 bits, 8-8-8, rows longer than the buffer",
        Fields({90'000, 3}, 24, {0xff0000, 0xff00, 0xff}, 124));
    Row("RLE8, more rows than the buffer holds", {{700, 500}, 8, 40, BitmapCoding::Rle8});
    Row("RLE4, rows longer than the buffer", {{1'100'000, 2}, 4, 40, BitmapCoding::Rle4});
}

void tst_BitmapTruth::bitmap()
{
    QFETCH(BitmapVariant, variant);
    const Fixture fixture = WriteBitmap(variant);
    Sandbox sandbox;
    const QString path = sandbox.File("truth.bmp", fixture.file);
    // PixelDifference gives text, not a bool, so a failure prints what differs; empty means equal.
    QCOMPARE(PixelDifference(Read(path), fixture.expected), QString());
}

void tst_BitmapTruth::icon_data()
{
    QTest::addColumn<IconVariant>("variant");
    for (const int bits : {1, 4, 8, 24, 32}) {
        // The mask has 1 bit a pixel and its own padding to 4 bytes: 13 pixels take 2 bytes stored
        // as 4, and 48 take 6 stored as 8. Only a width of 32 has none.
        for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(13, 7), QSize(48, 48)})
            QTest::newRow(qPrintable(
                QStringLiteral("%1 bits, %2 x %3").arg(bits).arg(size.width()).arg(size.height())))
                << IconVariant{size, bits};
    }
    // The third value asks for a PNG, the fourth for alpha all 0, where transparency must come
    // from the mask instead.
    QTest::newRow("32 bits, alpha all 0: the mask") << IconVariant{{32, 32}, 32, false, true};
    QTest::newRow("32 bits, 13 x 7, alpha all 0: the mask")
        << IconVariant{{13, 7}, 32, false, true};
    QTest::newRow("PNG, 32 x 32") << IconVariant{{32, 32}, 32, true};
    // An icon's directory has one byte for each side, so 256 is written there as 0.
    QTest::newRow("PNG, 256 x 256") << IconVariant{{256, 256}, 32, true};
    QTest::newRow("24 bits, 256 x 256") << IconVariant{{256, 256}, 24};
}

void tst_BitmapTruth::icon()
{
    QFETCH(IconVariant, variant);
    const Fixture fixture = WriteIcon(variant);
    Sandbox sandbox;
    const QString path = sandbox.File("truth.ico", fixture.file);
    QCOMPARE(PixelDifference(Read(path), fixture.expected), QString());
}

// A cell as the gallery paints it after a load: the paint path must not undo the decoder.
void tst_BitmapTruth::painted_data()
{
    QTest::addColumn<QString>("ext");
    // The column holds finished fixtures, not variants, because bitmaps and icons have different
    // variant types but share one test.
    QTest::addColumn<Fixture>("fixture");
    auto bitmap = [](const char *name, BitmapVariant v) {
        QTest::newRow(name) << QStringLiteral(".bmp") << WriteBitmap(v);
    };
    bitmap("1 bit", {{37, 21}, 1});
    bitmap("8 bits", {{37, 21}, 8});
    bitmap("24 bits, wider than the buffer's rows", {{301, 150}, 24});
    bitmap("16 bits, 5-6-5", Fields({37, 21}, 16, {0xf800, 0x07e0, 0x001f}));
    bitmap("24 bits, 8-8-8, 124-byte header", Fields({37, 21}, 24, {0xff0000, 0xff00, 0xff}, 124));
    bitmap("32 bits, 8-8-8-8 with alpha",
           Fields({37, 21}, 32, {0xff0000, 0xff00, 0xff, 0xff000000}, 124));
    bitmap("16 bits, 1-5-5-5 with alpha",
           Fields({37, 21}, 16, {0x7c00, 0x03e0, 0x001f, 0x8000}, 56));
    BitmapVariant rle{{37, 21}, 8, 40, BitmapCoding::Rle8};
    rle.skips = true;
    bitmap("RLE8, skips", rle);
    // The earlier row was written from a copy, so the variant can be changed and used again; its
    // size and skips carry over.
    rle.bits = 4;
    rle.coding = BitmapCoding::Rle4;
    bitmap("RLE4, skips", rle);
    for (const int bits : {1, 8, 24, 32})
        QTest::newRow(qPrintable(QStringLiteral("icon, %1 bits with a mask").arg(bits)))
            << QStringLiteral(".ico") << WriteIcon({{32, 32}, bits});
    QTest::newRow("icon, PNG") << QStringLiteral(".ico") << WriteIcon({{32, 32}, 32, true});
}

void tst_BitmapTruth::painted()
{
    QFETCH(QString, ext);
    QFETCH(Fixture, fixture);
    Sandbox sandbox;
    sandbox.File("cell" + ext, fixture.file);
    TMainForm form;
    SizeDisplayTo(form, 472);
    AnswerOk(form, sandbox.Path(), ext);
    form.LoadClick();
    // One file must give one cell; this check also guards the first() below.
    QCOMPARE(form.Combos.size(), 1);
    const QRect place = form.Combos.first()->_Image.BoundsRect();
    // The cell must show the picture at its own size, or comparing pixel by pixel would mean
    // nothing.
    QCOMPARE(place.size(), fixture.expected.size());
    QCoreApplication::processEvents();
    QWidget *viewport = form.Display->viewport();
    // A cell partly outside the viewport would be cut off in the grab and could not be compared
    // whole.
    QVERIFY(QRect(QPoint(), viewport->size()).contains(place));
    const QImage screen = viewport->grab().toImage();
    // Where the picture is transparent the viewport's own colour shows through, so the comparison
    // needs it to work out the painted pixel.
    const QRgb background = viewport->palette().color(viewport->backgroundRole()).rgb();
    QCOMPARE(PaintedDifference(screen, place.topLeft(), fixture.expected, background), QString());
}

// The class is declared in a .cpp file with Q_OBJECT, so its moc output must be included here,
// after the class.
QTEST_MAIN(tst_BitmapTruth)
#include "tst_bitmaptruth.moc"
