// The Load command: what a load makes of a folder, the status texts, and what Cancel, an
// error of the dialog or a vanished folder leave alone.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <QClipboard>
#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

#include "Corpus.h"
#include "Driver.h"
#include "Entries.h"
#include "ModalCatcher.h"
#include "OpenWatch.h"
#include "PaintRecorder.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "dialogs/Load.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"
#include "platform/pictures/GalleryPictures.h"
#include "platform/pictures/PictureFile.h"

namespace {

// Keeps the order of Combos, so a comparison with a list checks the sorting as well as the names.
QStringList FileNames(const TMainForm &form)
{
    QStringList names;
    for (const TCombo *cell : form.Combos)
        names << cell->FileName();
    return names;
}

QStringList Captions(const TMainForm &form)
{
    QStringList captions;
    for (const TCombo *cell : form.Combos)
        captions << cell->_Label.Caption();
    return captions;
}

// Tells which cells got a picture from the load, not what a paint draws: a cell whose file changed
// later still counts as true although it paints blank.
QList<bool> Pictures(const TMainForm &form)
{
    QList<bool> pictures;
    for (const TCombo *cell : form.Combos)
        pictures << !cell->_Image.Empty();
    return pictures;
}

// The rectangles are in the coordinates of the gallery's content. They match the screen only at
// scroll position 0; elsewhere the scroll value has to be subtracted.
QList<QRect> PictureRects(const TMainForm &form)
{
    QList<QRect> rects;
    for (const TCombo *cell : form.Combos)
        rects << cell->_Image.BoundsRect();
    return rects;
}

// What the gallery's viewport shows at a scroll position, painted as a user sees it.
QImage Screen(TMainForm &form, int scroll)
{
    QCoreApplication::processEvents(); // the scroll range follows the cells
    // A scroll bar clamps the value to its range, so with a range from before the load the
    // position would be cut short.
    form.Display->verticalScrollBar()->setValue(scroll);
    return form.Display->viewport()->grab().toImage();
}

// 200 x 150 each, in colours of their own: two to a row, two rows on the first screen.
const QSize Big(200, 150);
// 120000 bytes of pixels at 4 bytes each, plus 64, make 120064. The budgets of
// picturesWithinTheBudget are multiples of this, so 5 * BigBytes has room for exactly five of
// these pictures.
constexpr qint64 BigBytes = 200 * 150 * 4 + 64; // with its bookkeeping in memory

// Padded to two digits, 7 becomes p07.bmp. The order of the indexes is then the order of the
// cells, and tests can take Combos[i] for picture i.
QString BigName(int i)
{
    return QStringLiteral("p%1.bmp").arg(i, 2, 10, QLatin1Char('0'));
}

void MakeBigPictures(const Sandbox &sandbox, int count)
{
    for (int i = 0; i < count; ++i)
        sandbox.Picture(BigName(i), Big, QColor::fromHsv(i * 29 % 360, 255, 100 + i * 10));
}

// What a Cancel or a failed load must leave exactly as it was.
struct Snapshot {
    // Takes the cursor from the globals XPos and YPos and the rest from the form, so it has to be
    // made while that state is the one to compare with.
    explicit Snapshot(const TMainForm &form)
        : cells(form.Combos), status(form.Loading->text()), dir(form.LoadDir), ext(form.LoadExt),
          x(XPos), y(YPos), controls(form.Display->Controls().size())
    {
    }
    // The defaulted comparison covers each member, so a field added to the struct is compared
    // without further code.
    bool operator==(const Snapshot &) const = default;

    // Compared by address: the same cell objects must still be there, not new ones with equal
    // contents. The pointers are not owned and are not followed.
    QList<TCombo *> cells;
    QString status, dir, ext;
    int x, y;
    size_t controls;
};

} // namespace

// Tests run the command through LoadClick, the menu or the tool button. AnswerOk supplies a folder
// and an extension as if the user had chosen them; cancelChangesNothing and throughTheDialog
// operate the real TLoadPathDlg, and dialogErrorChangesNothing puts a throwing function in its
// place.
class tst_Load : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before the first test. dialogErrorChangesNothing expects the name in the
    // title of the error box.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void load_data();
    void load();
    void neverOpensWhatIsNotAFile();
    void nameThatIsNotUtf8();
    void statusWhileBusy_data();
    void statusWhileBusy();
    void firstScreenShowsDuringTheLoad_data();
    void firstScreenShowsDuringTheLoad();
    void twoLoadsInARow();
    void moreThreadsThanTheGlobalPool_data();
    void moreThreadsThanTheGlobalPool();
    void scrolledGallery_data();
    void scrolledGallery();
    void keepsTheLayoutParameters();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void dialogErrorChangesNothing();
    void folderVanished();
    void throughTheDialog_data();
    void throughTheDialog();
    void corpus_data();
    void corpus();
    void picturesWithinTheBudget_data();
    void picturesWithinTheBudget();
    void manualModeKeepsPicturesScaled();
    void changedFilePaintsBlank_data();
    void changedFilePaintsBlank();
    void changedFileInMemoryKeepsItsPicture();
    void slowReadKeepsTheWindowResponsive();
};

void tst_Load::load_data()
{
    // Patterns for MakeEntries: a plain name is a picture, a final / makes a folder, | a FIFO, ! a
    // file that is not a picture, > a link to what follows, and @ gives the picture's size.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QStringList>("names");    // in the order of the cells
    QTest::addColumn<QStringList>("captions"); // a blank cell has none
    QTest::addColumn<QString>("status");

    // Runs of digits compare as numbers, so img9 comes before img10. Compared character by
    // character, img10 would come before img9.
    QTest::newRow("natural order")
        << QStringList{"img10.bmp", "img9.bmp", "img1.bmp", "b.bmp"} << ".bmp"
        << QStringList{"b.bmp", "img1.bmp", "img9.bmp", "img10.bmp"}
        << QStringList{"b", "img1", "img9", "img10"} << " 4 [.bmp] Loaded";
    // Only the last extension is cut from the caption, so the leading dot stays.
    QTest::newRow("hidden file counts") << QStringList{".hidden.bmp", "shown.bmp"} << ".bmp"
                                        << QStringList{".hidden.bmp", "shown.bmp"}
                                        << QStringList{".hidden", "shown"} << " 2 [.bmp] Loaded";
    // Matching goes by name alone: what matches but cannot be shown still gets a cell and counts
    // in the status, here 2 with a single picture.
    QTest::newRow("folder named like a picture is a blank cell")
        << QStringList{"old.bmp/", "pic.bmp"} << ".bmp" << QStringList{"old.bmp", "pic.bmp"}
        << QStringList{"", "pic"} << " 2 [.bmp] Loaded";
    QTest::newRow("FIFO named like a picture is a blank cell")
        << QStringList{"pipe.bmp|", "pic.bmp"} << ".bmp" << QStringList{"pic.bmp", "pipe.bmp"}
        << QStringList{"pic", ""} << " 2 [.bmp] Loaded";
    QTest::newRow("dangling link is a blank cell")
        << QStringList{"gone.bmp>nowhere.bmp", "pic.bmp"} << ".bmp"
        << QStringList{"gone.bmp", "pic.bmp"} << QStringList{"", "pic"} << " 2 [.bmp] Loaded";
    QTest::newRow("link to a picture shows it")
        << QStringList{"pic.bmp", "link.bmp>pic.bmp"} << ".bmp"
        << QStringList{"link.bmp", "pic.bmp"} << QStringList{"link", "pic"} << " 2 [.bmp] Loaded";
    QTest::newRow("damaged picture is a blank cell")
        << QStringList{"broken.bmp!", "pic.bmp"} << ".bmp" << QStringList{"broken.bmp", "pic.bmp"}
        << QStringList{"", "pic"} << " 2 [.bmp] Loaded";
    QTest::newRow("upper-case extensions, case kept")
        << QStringList{"SUNSET.BMP", "Dawn.Bmp"} << ".bmp" << QStringList{"Dawn.Bmp", "SUNSET.BMP"}
        << QStringList{"Dawn", "SUNSET"} << " 2 [.bmp] Loaded";
    // The sort ignores case as well: by character code B.ICO would come before a.ico.
    QTest::newRow("icons only") << QStringList{"a.ico", "B.ICO", "c.bmp"} << ".ico"
                                << QStringList{"a.ico", "B.ICO"} << QStringList{"a", "B"}
                                << " 2 [.ico] Loaded";
    // A load that finds nothing still ends normally and reports a count of 0.
    QTest::newRow("nothing matches") << QStringList{"c.bmp", "d.txt!"} << ".ico" << QStringList{}
                                     << QStringList{} << " 0 [.ico] Loaded";
    QTest::newRow("empty folder") << QStringList{} << ".bmp" << QStringList{} << QStringList{}
                                  << " 0 [.bmp] Loaded";
}

// Runs one whole load for each row and then compares the cells, the status and the fields the form
// remembers. An empty entry in captions also stands for an expected blank picture, so one column
// describes both.
void tst_Load::load()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, ext);
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    QFETCH(QString, status);

    Sandbox sandbox;
    MakeEntries(sandbox, entries);
    TMainForm form;
    form.show();
    AnswerOk(form, sandbox.Path(), ext);
    form.LoadClick();

    QCOMPARE(FileNames(form), names);
    QCOMPARE(Captions(form), captions);
    for (int i = 0; i < form.Combos.size(); ++i) {
        const TCombo &cell = *form.Combos[i];
        // A cell has both a picture and a caption or neither of them.
        QCOMPARE(!cell._Image.Empty(), !captions[i].isEmpty());
        QCOMPARE(form.CellPath(cell), sandbox.Path() + '/' + names[i]);
    }
    QCOMPARE(form.Loading->text(), status);
    QCOMPARE(form.LoadDir, sandbox.Path());
    QCOMPARE(form.LoadExt, ext);
    // LoadName ends as the name of the last cell. An empty list has no last element to read, so
    // the check is left out there.
    if (!names.isEmpty())
        QCOMPARE(form.LoadName, names.last());
    // Each cell adds two controls to the gallery, its picture and its caption, and a blank cell
    // has both too.
    QCOMPARE(form.Display->Controls().size(), size_t(2 * names.size()));
}

// A blocking open of a FIFO for reading waits until a writer appears, so a load that opened
// pipe.bmp could hang and not merely show a wrong cell. The link checks that the type of the
// target decides, not that of the link.
void tst_Load::neverOpensWhatIsNotAFile()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"pipe.bmp|", "link.bmp>pipe.bmp", "old.bmp/", "pic.bmp"});
    // Opening a FIFO would release a writer waiting on it.
    const OpenWatch pipe(sandbox.PathOf(QStringLiteral("pipe.bmp")));
    // Both watches start after the entries are made and before the load, so what they report comes
    // from the load.
    const OpenWatch folder(sandbox.PathOf(QStringLiteral("old.bmp")));
    TMainForm form;
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();

    QCOMPARE(FileNames(form), (QStringList{"link.bmp", "old.bmp", "pic.bmp", "pipe.bmp"}));
    // Only pic.bmp, third in the sorted order, is a regular file. The others are blank, yet each
    // keeps its place.
    QCOMPARE(Pictures(form), (QList<bool>{false, false, true, false}));
    QVERIFY(!pipe.Opened());
    QVERIFY(!folder.Opened());
}

// Different files can decode to the same text here, since U+FFFD replaces whichever byte was
// invalid. Only the raw bytes of a name tell such files apart, so the cells have to keep them for
// opening the file.
void tst_Load::nameThatIsNotUtf8()
{
    Sandbox sandbox;
    const QList<std::pair<QByteArray, QSize>> files = NamesNotUtf8();
    const RawPictures pictures(sandbox, files);

    TMainForm form;
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();

    // The names and captions show each byte that is not UTF-8 as U+FFFD.
    QStringList names = FileNames(form), captions = Captions(form);
    // Sorted because cells with equal decoded names have no order that this test could state.
    names.sort();
    captions.sort();
    QCOMPARE(names, (QStringList{"caf\uFFFD.bmp", "caf\uFFFD.bmp", "\uFFFD\uFFFD.bmp",
                                 "\uFFFD\uFFFD.bmp"}));
    QCOMPARE(captions, (QStringList{"caf\uFFFD", "caf\uFFFD", "\uFFFD\uFFFD", "\uFFFD\uFFFD"}));
    QCOMPARE(form.Loading->text(), QStringLiteral(" 4 [.bmp] Loaded"));
    // Each cell shows its own file, not the one its name decodes to.
    for (const auto &[name, size] : files) {
        // FileName is ambiguous for these files, so the cell is looked up by its raw name.
        const auto cell = std::find_if(form.Combos.cbegin(), form.Combos.cend(),
                                       [&name](const TCombo *c) { return c->RawName() == name; });
        // Bytes that are not UTF-8 would not print legibly, so a failure names the file in
        // hexadecimal.
        QVERIFY2(cell != form.Combos.cend(), name.toHex().constData());
        // The size of the picture shows which file was really read.
        QCOMPARE((*cell)->_Image.Picture().size(), size);
        QVERIFY((*cell)->_Image.OnClick && (*cell)->_Image.OnDblClick);
        // The path is compared as bytes. Decoding and encoding it again would turn U+FFFD into its
        // own UTF-8 bytes and name another file.
        QCOMPARE(form.CellFile(**cell), QFile::encodeName(sandbox.Path()) + '/' + name);
    }
}

void tst_Load::statusWhileBusy_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<QStringList>("painted"); // empty: at least the first name

    // How many further names get painted depends on how fast the reading threads are, so only the
    // first is fixed.
    QTest::newRow("read ahead: the first name shows at once") << 4 << QStringList{};
    // With one thread each name is painted before its file is read. The order is that of the
    // cells, where three comes before two.
    QTest::newRow("each picture read by the user-interface thread is named first")
        << 1 << QStringList{" Loading one.bmp", " Loading three.bmp", " Loading two.bmp"};
}

// The load runs in one handler without going back to the event loop, so the panel has to be
// painted directly for a user to see a name. The recorder collects the text at each of those
// paints.
void tst_Load::statusWhileBusy()
{
    QFETCH(int, threads);
    QFETCH(QStringList, painted);

    Sandbox sandbox;
    MakeEntries(sandbox, {"one.bmp", "two.bmp", "three.bmp"});
    TMainForm form;
    form.DecodeThreads = threads;
    form.show();
    // A window that is not yet exposed gets no paints, and the recorder would stay empty.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    PaintRecorder recorder(form.Loading);
    // The flag turns true only if the timer's event is delivered. A load that processed events
    // could be interrupted by clicks or by a second load.
    bool eventsRan = false;
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"), [&] {
        // Queued now, it can only run if the load goes back to the event loop.
        QTimer::singleShot(0, &form, [&eventsRan] { eventsRan = true; });
    });
    form.LoadClick();

    QVERIFY(!eventsRan);
    QVERIFY(!recorder.Painted.isEmpty());
    QCOMPARE(recorder.Painted.first(), QStringLiteral(" Loading one.bmp"));
    // The final text is set by now but not painted, since that paint waits for the event loop.
    // Only names can be in the list.
    for (const QString &text : std::as_const(recorder.Painted))
        QVERIFY2(text.startsWith(QStringLiteral(" Loading ")), qPrintable(text));
    if (!painted.isEmpty())
        QCOMPARE(recorder.Painted, painted);
    QCOMPARE(form.Loading->text(), QStringLiteral(" 3 [.bmp] Loaded"));
}

// At a width of 472 and the default pitch of 50, nine pictures of 40x40 fit in a row, the last
// slot ending at 460, and rows are 55 apart. So 300 pictures need 34 rows, about 1870 pixels,
// while 12 need only two rows.
void tst_Load::firstScreenShowsDuringTheLoad_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("early"); // whether the gallery is painted before the load ends

    QTest::newRow("more than a screen: painted once its screen is placed") << 300 << true;
    QTest::newRow("one screen or less: painted when the load ends") << 12 << false;
}

// Counts the gallery's paints while LoadClick is running. At each one the number of cells in
// Combos shows how far the load had come.
void tst_Load::firstScreenShowsDuringTheLoad()
{
    QFETCH(int, count);
    QFETCH(bool, early);

    Sandbox sandbox;
    // Larger than a file's first read: their pixels come after their headers.
    for (int i = 0; i < count; ++i)
        sandbox.Picture(QStringLiteral("p%1.bmp").arg(i, 3, 10, QLatin1Char('0')), {40, 40},
                        QColor::fromHsv(i % 360, 200, 200));
    TMainForm form;
    SizeDisplayTo(form, 472);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Lets the paints of the newly opened window finish first, or they could be counted as the
    // load's.
    QCoreApplication::processEvents();
    // What each paint found made of the load, and whether it drew all it showed.
    QList<QPair<qsizetype, bool>> paints;
    // The size of Combos is read inside the paint, so it is the count at that moment and not the
    // final one.
    connect(form.Display, &TScrollBox::Painted, &form, [&](bool complete) {
        paints.append({form.Combos.size(), complete});
    });
    bool eventsRan = false;
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"),
             [&] { QTimer::singleShot(0, &form, [&eventsRan] { eventsRan = true; }); });
    form.LoadClick();
    // The early paint is made directly, without running the event loop, so no other command can
    // start in the middle of the load.
    QVERIFY(!eventsRan); // still one command
    // One early paint and no more: painting again for later pictures would only slow the load. For
    // a single screen the count is 0, as its paint comes once the event loop runs again.
    QCOMPARE(paints.size(), early ? 1 : 0);
    if (early) {
        // A count equal to the total would mean the paint came after all cells were placed.
        QVERIFY(paints.first().first < count); // the rest was read after it
        QVERIFY(paints.first().second);        // with every picture of the screen drawn
    }
}

// Loading must replace the cells and not add to them. The number of controls shows leftovers that
// the list of cells would not.
void tst_Load::twoLoadsInARow()
{
    Sandbox first;
    MakeEntries(first, {"a.bmp", "b.bmp", "c.bmp"});
    Sandbox second;
    MakeEntries(second, {"x.ico", "y.ico"});
    TMainForm form;
    form.show();

    AnswerOk(form, first.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    const QStringList names = FileNames(form);
    // Kept from the first load: if the cursor did not go back to the start, the second set would
    // come out shifted.
    const QList<QRect> rects = PictureRects(form);
    form.LoadClick();
    // The same folder again: the same cells in the same places, the first set gone.
    QCOMPARE(FileNames(form), names);
    QCOMPARE(PictureRects(form), rects);
    // Three cells with two controls each. Leftovers of the first load would make it 12.
    QCOMPARE(form.Display->Controls().size(), size_t(6));

    AnswerOk(form, second.Path(), QStringLiteral(".ico"));
    form.LoadClick();
    QCOMPARE(FileNames(form), (QStringList{"x.ico", "y.ico"}));
    QCOMPARE(form.Display->Controls().size(), size_t(4));
    QCOMPARE(form.Loading->text(), QStringLiteral(" 2 [.ico] Loaded"));
    // The paths follow the new folder too, not only the names.
    QCOMPARE(form.CellPath(*form.Combos[0]), second.Path() + QStringLiteral("/x.ico"));
}

// In each row the load gets more threads than the global pool has. If the load's workers took that
// pool's threads, a paint that needs one would wait for workers that may themselves be waiting,
// and the load would hang.
void tst_Load::moreThreadsThanTheGlobalPool_data()
{
    QTest::addColumn<int>("global"); // Qt's pool, which the raster engine paints on
    QTest::addColumn<int>("threads");

    QTest::newRow("3 threads, a pool of 2") << 2 << 3;
    QTest::newRow("16 threads, a pool of 15") << 15 << 16;
    QTest::newRow("64 threads, a pool of 1") << 1 << 64;
}

void tst_Load::moreThreadsThanTheGlobalPool()
{
    QFETCH(int, global);
    QFETCH(int, threads);

    QThreadPool *pool = QThreadPool::globalInstance();
    // The global pool belongs to the whole process, so its size has to be put back for the tests
    // that follow. The guard stores the old size before the next line changes it, and also acts
    // when a check fails and returns early.
    const auto restore =
        qScopeGuard([pool, before = pool->maxThreadCount()] { pool->setMaxThreadCount(before); });
    pool->setMaxThreadCount(global);
    Sandbox sandbox;
    MakeBigPictures(sandbox, 40);
    TMainForm form;
    form.DecodeThreads = threads;
    SizeDisplayTo(form, 472);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    // The status panel is repainted while the workers read: its paint must not wait on them.
    for (int load = 0; load < 2; ++load) {
        // The second round also covers a load that first has to clear forty existing cells.
        form.LoadClick();
        QCOMPARE(form.Loading->text(), QStringLiteral(" 40 [.bmp] Loaded"));
        Screen(form, 0);
    }
}

// Load and Clear throw the old cells away, so the old position means nothing afterwards. A
// re-layout keeps the same cells, and the user should stay where they were.
void tst_Load::scrolledGallery_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("atTop");

    QTest::newRow("a load starts at the top, its first row in view") << "load" << true;
    QTest::newRow("Clear goes back to the top") << "clear" << true;
    QTest::newRow("a re-layout keeps its place") << "relayout" << false;
}

void tst_Load::scrolledGallery()
{
    QFETCH(QString, command);
    QFETCH(bool, atTop);

    Sandbox sandbox;
    QStringList entries;
    for (int i = 0; i < 60; ++i)
        entries << QStringLiteral("p%1.bmp@64x64").arg(i);
    // Sixty pictures of 64x64 overflow the window, which the scrolling needs.
    MakeEntries(sandbox, entries);
    TMainForm form;
    form.show();
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    QScrollBar *bar = form.Display->verticalScrollBar();
    // The scroll range is updated only when events run, so this waits for it. Without a range,
    // maximum would be 0 and each command would seem to keep the position.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    const int scrolled = bar->value();

    // Before and after the event loop runs again: a load clears and refills in one handler.
    if (command == QLatin1String("load"))
        form.LoadClick();
    else if (command == QLatin1String("clear"))
        form.ClearClick();
    else
        form.Relayout();
    // Checked at once and again after the events, because a late update of the scroll range could
    // still move the position.
    QCOMPARE(bar->value(), atTop ? 0 : scrolled);
    QCoreApplication::processEvents();
    QCOMPARE(bar->value(), atTop ? 0 : scrolled);
    if (command == QLatin1String("load"))
        QCOMPARE(form.Combos.first()->_Image.BoundsRect().topLeft(), QPoint(CellX, CellY + ImgY));
}

// A load and a re-layout differ here: a load resets only the cursor and keeps the grown pitch,
// while a re-layout starts again from the default pitch.
void tst_Load::keepsTheLayoutParameters()
{
    Sandbox big;
    MakeEntries(big, {"big.bmp@70x60"});
    Sandbox small;
    MakeEntries(small, {"a.bmp@20x20", "b.bmp@20x20"});
    TMainForm form;
    form.show();

    AnswerOk(form, big.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    // The picture is wider than the default pitch of 50, so CellW becomes 70. CellH becomes 15 +
    // 60 = 75.
    QCOMPARE(CellW, qint16(70));
    // Only the cursor goes back: the pitch grown by the big picture stays for the small ones.
    AnswerOk(form, small.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    QCOMPARE(CellW, qint16(70));
    QCOMPARE(CellH, qint16(75));
    // The second picture is at 10 + 70 = 80. With the default pitch it would be at 60.
    QCOMPARE(PictureRects(form), (QList<QRect>{{10, 25, 20, 20}, {80, 25, 20, 20}}));

    // In manual mode the cursor starts at the cell origin as set.
    AutoMode = false;
    // No ResetLayout follows, since the load itself moves the cursor to (CellX, CellY). The first
    // picture is at 30 + 2 = 32 and 5 + 12 = 17, the second 40 further right, and both shrink from
    // 20x20 to the box of 16x16.
    CellX = 30, CellY = 5, CellW = 40, CellH = 50, ImgX = 2, ImgY = 12, ImgW = 16, ImgH = 16;
    form.LoadClick();
    QCOMPARE(PictureRects(form), (QList<QRect>{{32, 17, 16, 16}, {72, 17, 16, 16}}));
    // Two cells of 40 from the origin at 30.
    QCOMPARE(XPos, 110);
    // These globals outlive the form, so automatic mode is switched on again before the test ends.
    AutoMode = true;
    form.ResetLayout();
}

void tst_Load::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window's Close") << "close";
}

// The dialog is given another folder and another filter before it is dismissed. A form that took
// over the dialog's choices without checking the answer would then fail the comparison.
void tst_Load::cancelChangesNothing()
{
    QFETCH(QString, how);

    Sandbox loaded;
    MakeEntries(loaded, {"a.bmp", "b.bmp"});
    Sandbox other;
    MakeEntries(other, {"x.bmp"});
    TMainForm form;
    form.show();
    AnswerOk(form, loaded.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    // A position no load in this test leaves behind, so a cursor that was reset, or set again by a
    // second load, cannot match by chance.
    XPos = 123;
    const Snapshot before(form);

    // Replaces the prepared answer with the real dialog, whose three ways out are the subject
    // here.
    form.AskLoadPath = ExecuteLoadPathDlg;
    bool shown = false;
    // Arranged before the click, because the click does not return until the modal dialog is
    // closed.
    WhenModal<TLoadPathDlg>([&](TLoadPathDlg *dialog) {
        shown = true;
        dialog->DirectoryListBox1->SetDirectory(other.Path());
        dialog->FilterComboBox1->setCurrentIndex(1);
        Dismiss(dialog, how, dialog->CancelBtn);
    });
    form.LoadSpdBtn->click();

    // Without this the test would also pass if no dialog had opened at all, as nothing would have
    // changed then either.
    QVERIFY(shown);
    QVERIFY(Snapshot(form) == before);
    // The folder moved to stays the current directory, as the dialog left it.
    QCOMPARE(QDir::currentPath(), other.Path());
}

// An exception thrown while the folder is being asked for must end in a message box and not reach
// the cells, the status or the remembered folder.
void tst_Load::dialogErrorChangesNothing()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"a.bmp"});
    TMainForm form;
    form.show();
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    const Snapshot before(form);

    // Takes the place of the dialog and fails before it gives an answer.
    form.AskLoadPath = [](QString &, QString &) -> qint16 {
        throw Exception(QStringLiteral("Invalid filename"));
    };
    QString message;
    // The box is modal, so it has to be closed from here or the trigger below would not return.
    // Its text is copied first.
    WhenModal<QMessageBox>([&message](QMessageBox *box) {
        message = box->windowTitle() + ": " + box->text();
        box->accept();
    });
    form.LoadMenu->trigger();

    // The title is the application's name, and the text gains a full stop that the exception's
    // message lacks.
    QCOMPARE(message, QStringLiteral("Vistaro: Invalid filename."));
    QVERIFY(Snapshot(form) == before);
}

// Unlike Cancel, an OK commits to the new folder: the old cells go even though nothing can be
// read, and LoadDir takes the new path.
void tst_Load::folderVanished()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"a.bmp", "b.bmp"});
    TMainForm form;
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    QCOMPARE(form.Combos.size(), 2);

    // The dialog answered OK, then the folder went before the search could read it.
    const QString gone = sandbox.PathOf(QStringLiteral("gone"));
    // This path was never created, so the search meets the same situation as with a folder that
    // has just been removed.
    AnswerOk(form, gone, QStringLiteral(".bmp"));
    form.LoadClick();
    QVERIFY(form.Combos.isEmpty());
    QVERIFY(form.Display->Controls().empty());
    QCOMPARE(form.Loading->text(), QStringLiteral(" 0 [.bmp] Loaded"));
    QCOMPARE(form.LoadDir, gone);
}

void tst_Load::throughTheDialog_data()
{
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("icons");

    QTest::newRow("Load menu, bitmaps") << true << false;
    QTest::newRow("tool button, icons") << false << true;
}

// Goes through the whole command with the real dialog, once from the menu and once from the tool
// button, and with a different filter each time.
void tst_Load::throughTheDialog()
{
    QFETCH(bool, menu);
    QFETCH(bool, icons);

    Sandbox sandbox;
    MakeEntries(sandbox, {"pic.bmp", "sub/", "icon.ico"});
    const QString folder = sandbox.Path();
    // Moves away from the folder, so that the comparison with the current directory at the end
    // shows that the dialog went there.
    QDir::setCurrent(QDir::rootPath());
    TMainForm form;
    form.show();
    // The only hint the dialog gets about where to start, since the handler below never sets a
    // folder.
    form.LoadDir = folder;
    // Entry 1 of the filter box selects icons. The bitmap row leaves the box alone and so checks
    // its default too.
    WhenModal<TLoadPathDlg>([icons](TLoadPathDlg *dialog) {
        if (icons)
            dialog->FilterComboBox1->setCurrentIndex(1);
        dialog->OKBtn->click();
    });
    if (menu)
        form.LoadMenu->trigger();
    else
        form.LoadSpdBtn->click();

    QCOMPARE(form.LoadDir, folder);
    QCOMPARE(form.LoadExt, icons ? QStringLiteral(".ico") : QStringLiteral(".bmp"));
    QCOMPARE(QDir::currentPath(), folder);
    // sub is missing because its name does not match the extension. Being a folder would not be
    // enough, as the blank cells of load_data show.
    QCOMPARE(FileNames(form), QStringList{icons ? "icon.ico" : "pic.bmp"});
    QCOMPARE(Pictures(form), QList<bool>{true});
}

// Only the good files must all show. For the others it is enough that the load ends with a cell
// for each file, whatever the decoder makes of them.
void tst_Load::corpus_data()
{
    SKIP_WITHOUT_CORPUS();
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("allPictures");

    QTest::newRow("good files all show") << "g" << true;
    QTest::newRow("questionable files finish") << "q" << false;
    QTest::newRow("bad files finish") << "b" << false;
}

void tst_Load::corpus()
{
    QFETCH(QString, folder);
    QFETCH(bool, allPictures);

    const QString path = CorpusFolder(folder);
    const QStringList files = QDir(path).entryList({"*.bmp"}, QDir::Files);
    // An empty folder would pass all the checks below without testing anything.
    QVERIFY(!files.isEmpty());
    // Restored after the load, so the next row starts from the same current directory.
    const QString before = QDir::currentPath();
    TMainForm form;
    AnswerOk(form, path, QStringLiteral(".bmp"));
    form.LoadClick();
    QDir::setCurrent(before);

    // The cells are counted against the folder's own listing, so a damaged file cannot drop out
    // unnoticed.
    QCOMPARE(form.Combos.size(), files.size());
    QCOMPARE(form.Loading->text(), QStringLiteral(" %1 [.bmp] Loaded").arg(files.size()));
    if (allPictures)
        QVERIFY(!Pictures(form).contains(false));
}

// The first screen shows four pictures, two rows of two. A scrolled view can touch three rows, or
// six pictures, so 4 + 6 = 10 has room for both. With 5, the first screen leaves room for one
// more; with 1, not even the first screen fits.
void tst_Load::picturesWithinTheBudget_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<bool>("firstScreenKept");
    QTest::addColumn<bool>("lastScreenKept"); // room for it besides the first

    QTest::newRow("room for all") << 64 * BigBytes << true << true;
    QTest::newRow("room for the first screen and any other") << 10 * BigBytes << true << true;
    QTest::newRow("room for the first screen and one more") << 5 * BigBytes << true << false;
    QTest::newRow("room for one") << BigBytes << false << false;
    QTest::newRow("none at all") << qint64(0) << false << false;
}

// A small budget may cost time but must not change what is seen. Each screen is compared with that
// of a second form which keeps its default budget, and the bytes held are checked after each step.
void tst_Load::picturesWithinTheBudget()
{
    QFETCH(qint64, budget);
    QFETCH(bool, firstScreenKept);
    QFETCH(bool, lastScreenKept);

    Sandbox sandbox;
    MakeBigPictures(sandbox, 12);
    // Down to the bottom, back up and down again, seen first with every picture in memory.
    auto scrollThrough = [](TMainForm &form, auto &&look) {
        QCoreApplication::processEvents();
        // The scroll positions are sixths of this range, and each is visited more than once, so
        // pictures dropped earlier have to come back.
        const int bottom = form.Display->verticalScrollBar()->maximum();
        QVERIFY(bottom > 0);
        for (int step : {0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6})
            look(bottom * step / 6);
    };
    TMainForm unbounded;
    SizeDisplayTo(unbounded, 472);
    AnswerOk(unbounded, sandbox.Path(), QStringLiteral(".bmp"));
    unbounded.LoadClick();
    QList<QImage> expected;
    scrollThrough(unbounded, [&](int scroll) { expected << Screen(unbounded, scroll); });

    TMainForm form;
    // Set before the load, which already decides what to keep in memory.
    form.PictureBudget = budget;
    SizeDisplayTo(form, 472);
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    QVERIFY(form.Pictures()->Bytes() <= budget);
    int i = 0;
    // Both forms go through the same sequence of positions, so a running index pairs each screen
    // with its expected image.
    scrollThrough(form, [&](int scroll) {
        QCOMPARE(Screen(form, scroll), expected[i++]);
        // Holds for a budget of 0 as well: pictures are then drawn from their files and none may
        // stay behind.
        QVERIFY(form.Pictures()->Bytes() <= budget);
    });
    // Room was made for the last screen: what it shows is in memory.
    const QRect view(form.Display->ToContent({0, 0}), form.Display->viewport()->size());
    // The walk ended at the bottom, so the view is the last screen. The index of a cell in Combos
    // is also its entry in Pictures. Where the budget has no room for that screen, the condition
    // ends the loop at once.
    for (int entry = 0; lastScreenKept && entry < form.Combos.size(); ++entry) {
        if (form.Combos[entry]->_Image.BoundsRect().intersects(view))
            QVERIFY(form.Pictures()->State(entry) == PictureState::InMemory);
    }

    // With the files gone, what is still in memory shows: the first screen, if it fits.
    for (int n = 0; n < 12; ++n)
        QVERIFY(QFile::remove(sandbox.PathOf(BigName(n))));
    // Compares two truth values, so it checks both ways: a first screen that fits must survive the
    // scrolling to the end and back, and one that does not fit must now differ, because its files
    // are gone.
    QCOMPARE(Screen(form, 0) == expected.first(), firstScreenKept);
}

// In manual mode a picture is painted smaller than its file, so keeping it at the painted size
// saves memory. A picture of 600x400 in a box of 64x64 becomes 64 wide and 400 * 64 / 600 = 42.7,
// rounded to 43, high.
void tst_Load::manualModeKeepsPicturesScaled()
{
    Sandbox sandbox;
    QList<QColor> colours;
    for (int i = 0; i < 30; ++i) {
        colours << QColor::fromHsv(i * 12, 255, 200);
        sandbox.Picture(BigName(i), {600, 400}, colours.last());
    }
    TMainForm form;
    SizeDisplayTo(form, 472);
    // Set before the load, since the size of the box decides the size at which the pictures are
    // kept.
    AutoMode = false;
    CellX = 10, CellY = 10, CellW = 80, CellH = 80, ImgX = 0, ImgY = 15, ImgW = 64, ImgH = 64;
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    // The first screen's pictures are kept from the load on, in the scaled picture the reader
    // fills: none is left in the file for the paint to read at full size.
    for (int i = 0; i < form.Combos.size(); ++i) {
        // The gallery is still at the top, so a picture belongs to the first screen if it starts
        // above the lower edge of the viewport.
        if (form.Combos[i]->_Image.Top() < form.Display->viewport()->height())
            QVERIFY(form.Pictures()->State(i) == PictureState::Kept);
    }
    // Each at most at the size it is painted, 64 x 43, with its bookkeeping.
    const qint64 scaled = 30 * (64 + 64 * 43 * 4);
    QCoreApplication::processEvents();
    const int bottom = form.Display->verticalScrollBar()->maximum();
    for (int step = 0; step <= 4; ++step) {
        const int scroll = bottom * step / 4;
        const QImage screen = Screen(form, scroll);
        // The limit is 30 * 11072 = 332160 bytes. One picture at full size takes 600 * 400 * 4 =
        // 960000, so keeping even a single one unscaled would break it.
        QVERIFY(form.Pictures()->Bytes() <= scaled);
        for (int i = 0; i < form.Combos.size(); ++i) {
            // From content to viewport coordinates, to look the picture up in the grabbed image.
            const QRect rect = form.Combos[i]->_Image.BoundsRect().translated(0, -scroll);
            QCOMPARE(rect.size(), QSize(64, 43));
            // A picture cut off by an edge may have its centre outside the image, where there is
            // no pixel to read.
            if (screen.rect().contains(rect))
                QCOMPARE(screen.pixel(rect.center()), colours[i].rgb());
        }
    }
    // Without this, a gallery that kept nothing at all would pass the limit above.
    QVERIFY(form.Pictures()->Bytes() > 0);
}

void tst_Load::changedFilePaintsBlank_data()
{
    // The words shorter, overwritten and in place are not patterns: changedFilePaintsBlank handles
    // them itself. An empty text puts nothing back.
    QTest::addColumn<QString>("change"); // a pattern for MakeEntries, after b.bmp is removed

    QTest::newRow("deleted") << "";
    QTest::newRow("replaced by a folder") << "b.bmp/";
    QTest::newRow("replaced by a picture of another size") << "b.bmp@40x31";
    QTest::newRow("replaced by what is not a picture") << "b.bmp!";
    QTest::newRow("replaced by a shorter file") << "shorter";
    // Size and format match the original, so the new file can be told from the old one only by
    // what the file system records about it.
    QTest::newRow("overwritten by a picture of the same size and kind") << "overwritten";
    // Only its change time tells: the size and the modification time are as the load saw them.
    QTest::newRow("rewritten in place, its modification time put back") << "in place";
}

// A paint must not show a file other than the one the load saw, even if it is a proper picture.
// The test changes b.bmp between two paints and compares the two screens pixel by pixel.
void tst_Load::changedFilePaintsBlank()
{
    QFETCH(QString, change);

    Sandbox sandbox;
    // The hues come out as 170, 220 and 270, so the red of a replacement cannot be taken for an
    // original.
    for (const char *name : {"a.bmp", "b.bmp", "c.bmp"})
        sandbox.Picture(name, {40, 30}, QColor::fromHsv(name[0] * 50 % 360, 255, 200));
    TMainForm form;
    form.PictureBudget = 0; // every paint reads the files
    SizeDisplayTo(form, 472);
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    // Also shows that the reads from the files work before anything changes.
    const QImage before = Screen(form, 0);
    const QList<QRect> rects = PictureRects(form);
    const QStringList captions = Captions(form);

    const QString b = sandbox.PathOf("b.bmp");
    if (change == QLatin1String("overwritten")) {
        sandbox.Picture("b.bmp", {40, 30}, Qt::red);
    } else if (change == QLatin1String("in place")) {
        struct stat before {
        };
        QVERIFY(::stat(QFile::encodeName(b).constData(), &before) == 0);
        sandbox.Picture("b.bmp", {40, 30}, Qt::red);
        // The order utimensat expects: access time first, then modification time.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        // The call can set these two times only. The change time moves to the present with the
        // write and with this call, and stays as the trace of the rewrite.
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(b).constData(), times, 0) == 0);
    } else if (change == QLatin1String("shorter")) {
        const QByteArray bytes = ReadAll(b);
        QVERIFY(QFile::remove(b));
        // The pixels come last in the file, so the header stays whole and still announces 40x30,
        // while the data ends 120 bytes early.
        sandbox.File("b.bmp", bytes.chopped(120));
    } else {
        QVERIFY(QFile::remove(b));
        if (!change.isEmpty())
            MakeEntries(sandbox, {change});
    }
    const QImage after = Screen(form, 0);

    // Only b's picture is blank, at its place: the background shows there.
    const QColor background = before.pixelColor(before.width() - 1, before.height() - 1);
    // The whole viewport is compared, so a neighbour that moved or lost its picture fails as well.
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            const QColor expected = rects[1].contains(x, y) ? background : before.pixelColor(x, y);
            if (after.pixelColor(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 changed").arg(x).arg(y)));
        }
    }
    // The blank paint changes nothing else: the place, the caption, the click handler and the
    // status all stay as the load left them.
    QCOMPARE(PictureRects(form), rects);
    QCOMPARE(Captions(form), captions);
    QCOMPARE(Pictures(form), (QList<bool>{true, true, true}));
    QVERIFY(form.Combos[1]->_Image.OnClick);
    QCOMPARE(form.Loading->text(), QStringLiteral(" 3 [.bmp] Loaded"));
}

// The counterpart of changedFilePaintsBlank: with the default budget both pictures stay in memory,
// so neither an overwritten nor a deleted file matters to the paint.
void tst_Load::changedFileInMemoryKeepsItsPicture()
{
    Sandbox sandbox;
    for (const char *name : {"a.bmp", "b.bmp"})
        sandbox.Picture(name, {40, 30}, QColor::fromHsv(name[0] * 50 % 360, 255, 200));
    TMainForm form;
    SizeDisplayTo(form, 472);
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    const QImage before = Screen(form, 0);
    // In memory, the pictures are not read again: they show what the load read.
    sandbox.Picture("a.bmp", {40, 30}, Qt::red);
    // Any read of this file would now fail, so an unchanged screen shows that none was needed.
    QVERIFY(QFile::remove(sandbox.PathOf("b.bmp")));
    QCOMPARE(Screen(form, 0), before);
}

// Reads happen on another thread while the gallery paints without waiting. The test holds one read
// for a known time, checks what the window can do meanwhile, and then waits for the picture to
// arrive without asking for a paint.
void tst_Load::slowReadKeepsTheWindowResponsive()
{
    Sandbox sandbox;
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    const QStringList names{"a.bmp", "b.bmp", "c.bmp"};
    for (int i = 0; i < 3; ++i)
        sandbox.Picture(names[i], {40, 30}, colours[i]);
    TMainForm form;
    form.PictureBudget = 0; // every paint reads the files
    SizeDisplayTo(form, 472);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    QCoreApplication::processEvents();

    // b's file holds its read for 10 s, as a slow network disk would.
    std::atomic<bool> held = true;
    // The hook runs on the thread that reads, just before the read. Only b.bmp loops here; the
    // other names pass at once.
    form.Pictures()->SetBeforeRead([&held](const PicturePath &path) {
        while (held && path.name.endsWith("b.bmp"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // A thread of its own ends the hold, so it ends even if the user-interface thread is stuck
    // waiting for the read. The test then fails and does not hang.
    std::thread release([&held] {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        held = false;
    });
    // Destroying a std::thread that was not joined ends the program, and a failed check returns
    // early, so the join is left to a guard.
    const auto join = qScopeGuard([&release] { release.join(); });
    GalleryPaintRecorder painted(form.Display);
    form.Display->viewport()->update();
    QTRY_VERIFY(painted.Any());
    // The paint reports itself incomplete because b's picture was still missing.
    QVERIFY(!painted.LastComplete());

    // Meanwhile the window paints, with the background at b's place, and takes clicks; the
    // other pictures show, also where b's read holds the only reading thread (two cores).
    const auto centre = [&form](int i) { return form.Combos[i]->_Image.BoundsRect().center(); };
    QImage shown;
    QTRY_VERIFY_WITH_TIMEOUT(
        (shown = form.Display->viewport()->grab().toImage(),
         shown.pixel(centre(0)) == colours[0].rgb() && shown.pixel(centre(2)) == colours[2].rgb()),
        5000);
    // The bottom right corner holds no cell and gives the background colour to compare with.
    QCOMPARE(shown.pixel(centre(1)), shown.pixel(shown.width() - 1, shown.height() - 1));
    QTest::mouseClick(form.Display->viewport(), Qt::LeftButton, {}, centre(0));
    // A click on a picture copies its path, which shows that the click was handled and reached the
    // right cell.
    QCOMPARE(QGuiApplication::clipboard()->text(), sandbox.PathOf("a.bmp"));
    // The read was still being held after all of the above, so none of it waited for b. The limit
    // of 5 s before is half the hold for this reason.
    QVERIFY(held);

    // When the read ends, b's picture fills its place: the gallery repaints it by itself.
    painted.Clear();
    const QRect b = form.Combos[1]->_Image.BoundsRect();
    // The limit is longer than the 10 s of the hold, which leaves time for the read and the
    // repaint after it.
    QTRY_VERIFY_WITH_TIMEOUT(painted.PaintedComplete(b), 20000);
    // A complete paint before the release could not have used b's own read.
    QVERIFY(!held);
    QCOMPARE(form.Display->viewport()->grab().toImage().pixel(centre(1)), colours[1].rgb());
}

QTEST_MAIN(tst_Load)
#include "tst_load.moc"
