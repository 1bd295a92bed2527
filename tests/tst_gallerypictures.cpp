// A gallery's pictures as the window shows them: copies that fit the layout after every change
// of it, the first screens read ahead, a disk that never answers holding up nothing, and a
// picture too large for the budget refused rather than read beyond it.

#include <atomic>
#include <chrono>
#include <thread>

#include <QElapsedTimer>
#include <QScrollBar>
#include <QtTest>

#include "Driver.h"
#include "LargestAllocation.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"
#include "platform/pictures/GalleryPictures.h"
#include "platform/pictures/MemoryAccount.h"
#include "platform/pictures/PictureFile.h"

using namespace std::chrono_literals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// A read that never ends until the test's end; static, since its thread outlives the window.
std::atomic<bool> g_open = true;

// One pixel black, the next white: any stretch of a smaller copy shows as grey.
QImage Checkerboard(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

void SetManualMode(int box)
{
    AutoMode = false;
    CellX = 10, CellY = 10, CellW = 140, CellH = 160;
    ImgX = 0, ImgY = 15, ImgW = qint16(box), ImgH = qint16(box);
}

// How many of the gallery's pictures are being read.
int Reading(const TMainForm &form)
{
    int reading = 0;
    for (int entry = 0; entry < form.Combos.size(); ++entry)
        reading += form.Pictures()->State(entry) == PictureState::Reading;
    return reading;
}

// The viewport once a paint has shown every picture in it, the gallery's Painted signal says.
QImage Settled(TMainForm &form)
{
    QSignalSpy painted(form.Display, &TScrollBox::Painted);
    form.Display->viewport()->update();
    if (!QTest::qWaitFor([&] { return !painted.isEmpty() && painted.last().at(0).toBool(); }))
        qWarning("the gallery was never painted complete");
    return form.Display->viewport()->grab().toImage();
}

} // namespace

class tst_GalleryPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void copiesFitTheLayout_data();
    void copiesFitTheLayout();
    void readsAheadTheFirstScreens();
    void readsAheadTheScreensNextToThePainted_data();
    void readsAheadTheScreensNextToThePainted();
    void aReadThatNeverEndsHoldsUpNothing();
    void aPictureBeyondTheBudgetIsNotRead_data();
    void aPictureBeyondTheBudgetIsNotRead();
};

void tst_GalleryPictures::copiesFitTheLayout_data()
{
    QTest::addColumn<int>("loadedBox"); // manual mode's box during the load
    QTest::addColumn<int>("shownBox");  // after it: 0 for automatic mode

    QTest::newRow("manual, then automatic") << 32 << 0;
    QTest::newRow("manual, then a larger box") << 32 << 48;
    QTest::newRow("automatic, then manual") << 0 << 32;
}

void tst_GalleryPictures::copiesFitTheLayout()
{
    QFETCH(int, loadedBox);
    QFETCH(int, shownBox);

    Sandbox sandbox;
    for (const char *name : {"a.bmp", "b.bmp", "c.bmp"})
        QVERIFY(Checkerboard({64, 64}).save(sandbox.PathOf(name)));
    const auto setMode = [](int box) {
        if (box > 0)
            SetManualMode(box);
        else
            AutoMode = true;
    };

    TMainForm changed;
    SizeDisplayTo(changed, 472);
    setMode(loadedBox);
    AnswerOk(changed, sandbox.Path(), QStringLiteral(".bmp"));
    changed.LoadClick();
    Settled(changed);
    // As OK in the viewing parameters leaves it.
    setMode(shownBox);
    changed.Relayout();
    const QImage shown = Settled(changed);

    TMainForm fresh;
    SizeDisplayTo(fresh, 472);
    setMode(shownBox);
    AnswerOk(fresh, sandbox.Path(), QStringLiteral(".bmp"));
    fresh.LoadClick();
    QCOMPARE(shown, Settled(fresh));
    AutoMode = true;
}

void tst_GalleryPictures::readsAheadTheFirstScreens()
{
    Sandbox sandbox;
    // Larger than a file's first read, so that only the screens read ahead have their pixels.
    for (int i = 0; i < 400; ++i)
        sandbox.Picture(QStringLiteral("p%1.bmp").arg(i, 3, 10, QLatin1Char('0')), {64, 64},
                        QColor::fromHsv(i % 360, 200, 200));
    TMainForm form;
    SizeDisplayTo(form, 472);
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    const int screen = form.Display->viewport()->height();
    // The screens after the first are read after the load.
    QTRY_VERIFY(Reading(form) == 0);
    int beyond = 0;
    for (int entry = 0; entry < form.Combos.size(); ++entry) {
        const int top = form.Combos[entry]->_Image.Top();
        const PictureState state = form.Pictures()->State(entry);
        const PictureState expected = top < screen       ? PictureState::Kept
                                      : top < 4 * screen ? PictureState::InMemory
                                                         : PictureState::InFile;
        QCOMPARE(state, expected);
        beyond += top >= 4 * screen;
    }
    QVERIFY(beyond > 0);
}

void tst_GalleryPictures::readsAheadTheScreensNextToThePainted_data()
{
    QTest::addColumn<int>("box"); // manual mode's, 0 for automatic mode

    QTest::newRow("automatic mode, at their own size") << 0;
    QTest::newRow("manual mode, scaled into the box") << 40;
}

void tst_GalleryPictures::readsAheadTheScreensNextToThePainted()
{
    QFETCH(int, box);
    Sandbox sandbox;
    for (int i = 0; i < 600; ++i)
        sandbox.Picture(QStringLiteral("p%1.bmp").arg(i, 3, 10, QLatin1Char('0')), {64, 64},
                        QColor::fromHsv(i % 360, 200, 200));
    if (box > 0)
        SetManualMode(box);
    TMainForm form;
    SizeDisplayTo(form, 472);
    AnswerOk(form, sandbox.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    QCoreApplication::processEvents();
    // Beyond the screens the load read ahead.
    const int screen = form.Display->viewport()->height();
    const int top = 8 * screen;
    QVERIFY(form.Display->verticalScrollBar()->maximum() > top + 3 * screen);
    form.Display->verticalScrollBar()->setValue(top);
    Settled(form);
    const auto near = [&](int entry) {
        const int y = form.Combos[entry]->_Image.Top();
        return y + 64 > top - screen && y < top + 2 * screen;
    };
    // Read while the user looks at this screen: the one above and the one below, no further.
    QTRY_VERIFY(Reading(form) == 0);
    for (int entry = 0; entry < form.Combos.size(); ++entry) {
        const int y = form.Combos[entry]->_Image.Top();
        if (y < 4 * screen)
            continue; // read ahead by the load
        const PictureState state = form.Pictures()->State(entry);
        QCOMPARE(state == PictureState::InMemory, near(entry));
    }
    AutoMode = true;
}

void tst_GalleryPictures::aReadThatNeverEndsHoldsUpNothing()
{
    Sandbox sandbox;
    for (const char *name : {"a.bmp", "b.bmp", "c.bmp"})
        sandbox.Picture(name, {40, 30}, Qt::darkGreen);
    auto form = std::make_unique<TMainForm>();
    form->PictureBudget = 0; // every paint reads its files
    SizeDisplayTo(*form, 472);
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    g_open = false;
    form->Pictures()->SetBeforeRead([](const PicturePath &path) {
        while (!g_open && path.name == "b.bmp")
            std::this_thread::sleep_for(1ms);
    });
    // Should a step wait for the read after all, it fails here rather than hang.
    std::thread release([] {
        std::this_thread::sleep_for(15s);
        g_open = true;
    });
    const auto join = qScopeGuard([&release] {
        g_open = true;
        release.detach();
    });
    AnswerOk(*form, sandbox.Path(), QStringLiteral(".bmp"));
    QElapsedTimer clock;
    clock.start();
    form->LoadClick();
    QCOMPARE(form->Combos.size(), 3);
    QSignalSpy painted(form->Display, &TScrollBox::Painted);
    form->Display->viewport()->update();
    QTRY_COMPARE(painted.size(), 1);
    QCOMPARE(painted.last().at(0).toBool(), false);
    QCOMPARE(form->Pictures()->State(1), PictureState::Reading);
    form->ClearClick();
    QVERIFY(form->Combos.isEmpty());
    QCOMPARE(form->Loading->text(), QString());
    form.reset();
    QVERIFY2(clock.elapsed() < 10'000, "a step waited for the read");
}

void tst_GalleryPictures::aPictureBeyondTheBudgetIsNotRead_data()
{
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<bool>("shown");

    // 5600 x 5600 at 32 bits is 120 MiB: beyond what a read may take outside the budget.
    QTest::newRow("no budget") << qint64(0) << false;
    QTest::newRow("a budget of 256 MiB, whose quarter it passes") << 256 * MiB << false;
    QTest::newRow("a budget of 1 GiB: read into it") << 1024 * MiB << true;
}

void tst_GalleryPictures::aPictureBeyondTheBudgetIsNotRead()
{
    QFETCH(qint64, budget);
    QFETCH(bool, shown);

    Sandbox sandbox;
    {
        // A few hundred KB of PNG, named as an icon, as real icons often are.
        QImage huge(5600, 5600, QImage::Format_ARGB32);
        huge.fill(qRgba(200, 40, 90, 255));
        QVERIFY(huge.save(sandbox.PathOf("huge.ico"), "PNG"));
    }
    sandbox.Picture("small.ico", {32, 32}, Qt::blue, "ICO");
    TMainForm form;
    form.PictureBudget = budget;
    SizeDisplayTo(form, 472);
    AnswerOk(form, sandbox.Path(), QStringLiteral(".ico"));
    const LargestAllocation allocation;
    form.LoadClick();
    Settled(form);
    QCOMPARE(form.Combos.size(), 2);
    QCOMPARE(!form.Combos[0]->_Image.Empty(), shown);
    QVERIFY(!form.Combos[1]->_Image.Empty());
    QVERIFY(form.Pictures()->Bytes() <= budget);
    // Decoded straight into its copy in the budget, or not at all: never beside it.
    if (LargestAllocation::Watched())
        QVERIFY2(allocation.Bytes() <= size_t(BeyondBudget),
                 qPrintable(QStringLiteral("%1 bytes").arg(allocation.Bytes())));
}

QTEST_MAIN(tst_GalleryPictures)
#include "tst_gallerypictures.moc"
