// Placement of cells: the cursor, the pitch of automatic mode, rows, and manual boxes.

#include <QtTest>

#include "Driver.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"

using Rects = QList<QRect>;
using Sizes = QList<QSize>;
using Params = QList<int>; // CellX, CellY, CellW, CellH, ImgX, ImgY, ImgW, ImgH

// The data columns below store values through Qt's meta-type system, so their types have to be
// known to it.
Q_DECLARE_METATYPE(Rects)
Q_DECLARE_METATYPE(Sizes)

namespace {
// A default QSize is -1 x -1, a size no picture has, so it can mark the broken file among real
// sizes.
const QSize Broken; // a file that is not a picture

// Reads p[0] to p[7] without a check, so the list needs eight values. It leaves the cursor alone:
// callers follow it with ResetLayout.
void SetManual(const Params &p)
{
    AutoMode = false;
    // The parameters are 16 bits wide, so values outside -32768 to 32767 would not survive the
    // casts.
    CellX = qint16(p[0]), CellY = qint16(p[1]), CellW = qint16(p[2]), CellH = qint16(p[3]);
    ImgX = qint16(p[4]), ImgY = qint16(p[5]), ImgW = qint16(p[6]), ImgH = qint16(p[7]);
}

Sizes Repeat(QSize size, int count)
{
    return Sizes(count, size);
}
} // namespace

// The layout parameters and the cursor are globals that the form reads and writes, so the tests
// check them directly as well as the cells' rectangles.
class tst_Layout : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs the two by the _data suffix and runs placement once for each row.
    void placement_data();
    void placement();
    void automaticPitchAfterCells();
    void captionSitsAboveItsPicture();
};

// An expected rectangle starts at the cell's slot plus (ImgX, ImgY). With the defaults the first
// slot is (10,10) and the offset (0,15), which gives (10,25).
void tst_Layout::placement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Params>("manual"); // empty: automatic mode
    QTest::addColumn<Sizes>("pictures");
    QTest::addColumn<bool>("relayout");
    QTest::addColumn<Rects>("expected"); // picture rectangles, in Combos order

    QTest::newRow("defaults: first picture at (10,25), next slot at 60")
        << 472 << Params{} << Sizes{{32, 32}, {32, 32}} << false
        << Rects{{10, 25, 32, 32}, {60, 25, 32, 32}};

    Rects sevenPerRow;
    // The seventh slot starts at 394 and ends at 458, within 472. An eighth would end at 522, so
    // it wraps.
    for (int i = 0; i < 7; ++i)
        sevenPerRow << QRect(10 + 64 * i, 25, 64, 64);
    // The row pitch has grown to 79, the picture's 64 plus the 15 above it.
    sevenPerRow << QRect(10, 10 + 79 + 15, 64, 64);
    QTest::newRow("64x64 at 472: seven a row, the eighth on the next")
        << 472 << Params{} << Repeat({64, 64}, 8) << false << sevenPerRow;

    // The fourth slot runs from 310 to 410: it fits a width of 410 and wraps at 409. The slot's
    // width decides, not the 16 pixels of the picture.
    const Params pitch100{10, 10, 100, 40, 0, 15, 64, 64};
    QTest::newRow("a slot ending exactly at the width stays on the row")
        << 410 << pitch100 << Repeat({16, 16}, 5) << false
        << Rects{{10, 25, 16, 16},
                 {110, 25, 16, 16},
                 {210, 25, 16, 16},
                 {310, 25, 16, 16},
                 {10, 65, 16, 16}};
    QTest::newRow("one pixel narrower starts a new row")
        << 409 << pitch100 << Repeat({16, 16}, 4) << false
        << Rects{{10, 25, 16, 16}, {110, 25, 16, 16}, {210, 25, 16, 16}, {10, 65, 16, 16}};

    // The second slot would end at 10 + 2 * 100 = 210, past 200. Rows step by 100 + 15 = 115.
    QTest::newRow("a gallery narrower than CellX + 2 x CellW holds one cell a row")
        << 200 << Params{} << Repeat({100, 100}, 3) << false
        << Rects{{10, 25, 100, 100}, {10, 140, 100, 100}, {10, 255, 100, 100}};

    // The second slot is placed with the pitch of 50 at 60. Only then does the pitch become 100,
    // so the next slots are 160 and 260.
    const Rects uneven{{10, 25, 20, 20}, {60, 25, 100, 100}, {160, 25, 20, 20}, {260, 25, 20, 20}};
    QTest::newRow("automatic pitch grows after a large picture, not before")
        << 472 << Params{} << Sizes{{20, 20}, {100, 100}, {20, 20}, {20, 20}} << false << uneven;
    QTest::newRow("a re-layout gives the same uneven spacing")
        << 472 << Params{} << Sizes{{20, 20}, {100, 100}, {20, 20}, {20, 20}} << true << uneven;

    QTest::newRow("pitch 0 puts every cell on the same slot")
        << 472 << Params{10, 10, 0, 40, 0, 15, 64, 64} << Repeat({16, 16}, 3) << false
        << Rects{{10, 25, 16, 16}, {10, 25, 16, 16}, {10, 25, 16, 16}};

    // The first picture is at -5 - 2 = -7 and -3 + 4 = 1; the second is 30 further right.
    QTest::newRow("negative values are used unchanged")
        << 472 << Params{-5, -3, 30, 20, -2, 4, 64, 64} << Repeat({16, 16}, 2) << false
        << Rects{{-7, 1, 16, 16}, {23, 1, 16, 16}};

    QTest::newRow("a broken picture takes no slot until the next re-layout")
        << 472 << Params{} << Sizes{{32, 32}, Broken, {32, 32}} << false
        << Rects{{10, 25, 32, 32}, {0, 0, 105, 105}, {60, 25, 32, 32}};
    // The broken picture takes its slot at 60 and its 105 pixels become the pitch: 60 + 105 = 165,
    // then 270.
    QTest::newRow("re-laid out, a broken picture widens the pitch to 105")
        << 472 << Params{} << Sizes{{32, 32}, Broken, {32, 32}, {32, 32}} << true
        << Rects{{10, 25, 32, 32}, {60, 25, 105, 105}, {165, 25, 32, 32}, {270, 25, 32, 32}};

    // One factor scales both sides: 64x32 halves to 32x16, and 40x80 shrinks by 2.5 to 16x32.
    QTest::newRow("manual: larger pictures scale down into the box, smaller keep their size")
        << 472 << Params{10, 10, 50, 60, 0, 15, 32, 32}
        << Sizes{{64, 32}, {16, 16}, {40, 80}, {32, 32}} << true
        << Rects{{10, 25, 32, 16}, {60, 25, 16, 16}, {110, 25, 16, 32}, {160, 25, 32, 32}};
    QTest::newRow("manual: a broken picture keeps the box")
        << 472 << Params{10, 10, 50, 60, 0, 15, 32, 24} << Sizes{Broken, {16, 16}} << true
        << Rects{{10, 25, 32, 24}, {60, 25, 16, 16}};

    // Every row holds one cell at this width, so each row steps down by CellH.
    QTest::newRow("a pitch past 16 bits holds at 32767, also after a small picture")
        << 200 << Params{} << Sizes{{120, 32760}, {120, 8}, {120, 8}} << false
        << Rects{{10, 25, 120, 32760},
                 {10, 10 + 32767 + 15, 120, 8},
                 {10, 10 + 2 * 32767 + 15, 120, 8}};
    // The next slot would start at 10 + 32767, far past 472, so it wraps. The height of 1 + 15
    // stays under the default row pitch of 40.
    QTest::newRow("a picture wider than 16 bits widens the pitch to 32767")
        << 472 << Params{} << Sizes{{40000, 1}, {16, 16}} << false
        << Rects{{10, 25, 40000, 1}, {10, 10 + 40 + 15, 16, 16}};

    // From the row with i = 33 on, the position passes 32767 (33025), so positions need more than
    // the 16 bits of the parameters.
    Rects tall;
    for (int i = 0; i < 40; ++i)
        tall << QRect(10, 10 + 1000 * i + 15, 16, 16);
    QTest::newRow("rows past 32767 pixels keep their places")
        << 472 << Params{10, 10, 500, 1000, 0, 15, 64, 64} << Repeat({16, 16}, 40) << true << tall;
}

void tst_Layout::placement()
{
    QFETCH(int, width);
    QFETCH(Params, manual);
    QFETCH(Sizes, pictures);
    QFETCH(bool, relayout);
    QFETCH(Rects, expected);

    Sandbox sandbox;
    TMainForm form;
    SizeDisplayTo(form, width);
    // The wrapping depends on this width, so a window that did not take it must fail here and not
    // as a wrong rectangle.
    QCOMPARE(form.Display->width(), width);
    if (!manual.isEmpty()) {
        // Set after the form exists and before the load, with the cursor then moved to the new
        // origin.
        SetManual(manual);
        form.ResetLayout();
    }
    QStringList names;
    for (int i = 0; i < pictures.size(); ++i) {
        names << QStringLiteral("p%1.bmp").arg(i);
        sandbox.Picture(names.last(), pictures[i]);
    }
    LoadNamed(form, names);
    if (relayout)
        form.Relayout();

    Rects actual;
    for (const TCombo *cell : form.Combos)
        actual << cell->_Image.BoundsRect();
    QCOMPARE(actual, expected);
}

void tst_Layout::automaticPitchAfterCells()
{
    Sandbox sandbox;
    TMainForm form;
    SizeDisplayTo(form, 472);
    sandbox.Picture(QStringLiteral("big.bmp"), {64, 64});
    LoadNamed(form, {QStringLiteral("big.bmp")});
    // The casts give QCOMPARE two operands of the same type.
    QCOMPARE(CellW, qint16(64));
    QCOMPARE(CellH, qint16(79));
    QCOMPARE(ImgW, qint16(64));
    QCOMPARE(ImgH, qint16(64));
    // The cursor already points at the next slot, 10 + 64.
    QCOMPARE(XPos, 74);
    QCOMPARE(YPos, 10);

    // A re-layout starts again from the defaults, then measures.
    form.ClearCells();
    // With no cells left to measure, the defaults themselves remain visible.
    form.Relayout();
    QCOMPARE(CellW, qint16(50));
    QCOMPARE(CellH, qint16(40));
    QCOMPARE(XPos, 10);
}

void tst_Layout::captionSitsAboveItsPicture()
{
    Sandbox sandbox;
    TMainForm form;
    SizeDisplayTo(form, 472);
    SetManual({10, 10, 80, 80, 7, 20, 64, 64});
    form.ResetLayout();
    sandbox.Picture(QStringLiteral("a.bmp"), {16, 16});
    LoadNamed(form, {QStringLiteral("a.bmp")});
    const TCombo &cell = *form.Combos.first();
    // The caption shares the picture's ImgX, 10 + 7 = 17, but stays at CellY; ImgY moves only the
    // picture, to 10 + 20 = 30.
    QCOMPARE(cell._Label.BoundsRect().topLeft(), QPoint(17, 10));
    QCOMPARE(cell._Image.BoundsRect().topLeft(), QPoint(17, 30));
}

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
