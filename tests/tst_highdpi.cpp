// On a screen of two device pixels to the logical one (run with QT_SCALE_FACTOR=2): every form
// keeps its controls inside its window, and pixel art is drawn by repeating pixels, never
// blurred.

#include <QtTest>

#include "Driver.h"
#include "Forms.h"
#include "ModalCatcher.h"
#include "Sandbox.h"
#include "about/WzAboutD.h"
#include "app/Main.h"
#include "platform/controls/Glyphs.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// Compares grabbed screen images with the source art at a fixed factor of two, and checks that
// controls lie within their forms. ShowsCrisp does the comparing: it looks for the enlarged art
// anywhere in a grab, so the cases need not know where a widget draws its picture. The tool bar,
// the about box and the gallery each supply a grab and the art it should contain. All of it
// depends on initTestCase finding the device pixel ratio equal to Scale.
constexpr int Scale = 2;

// Whether art, each pixel repeated scale x scale times, stands somewhere in shot with every
// opaque pixel exact (the transparent ones show what is behind).
bool ShowsCrisp(const QImage &shot, const QImage &art)
{
    // One common format makes the pixel values of both images comparable as plain numbers.
    const QImage s = shot.convertToFormat(QImage::Format_ARGB32);
    const QImage a = art.convertToFormat(QImage::Format_ARGB32);
    const int w = a.width() * Scale, h = a.height() * Scale;
    // Tries every position at which the whole enlarged art fits. Art of 8 x 8 needs a block of 16
    // x 16; a smaller shot gives no position and the answer is false.
    for (int top = 0; top + h <= s.height(); ++top) {
        for (int left = 0; left + w <= s.width(); ++left) {
            bool same = true;
            for (int y = 0; same && y < h; ++y) {
                for (int x = 0; same && x < w; ++x) {
                    // Integer division maps both device pixels of a pair to one art pixel: columns
                    // 4 and 5 both read column 2.
                    const QRgb want = a.pixel(x / Scale, y / Scale);
                    same = qAlpha(want) == 0 || s.pixel(left + x, top + y) == want;
                }
            }
            if (same)
                return true;
        }
    }
    return false;
}

QImage LeftHalf(const QString &picture)
{
    // Only the left half of a tool bar picture is looked for on its button.
    const QImage both(picture);
    return both.copy(0, 0, both.width() / 2, both.height());
}

} // namespace

class tst_HighDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void controlsInside_data();
    void controlsInside();
    void toolBarPictures_data();
    void toolBarPictures();
    void aboutBoxIcon();
    void galleryPicture();
};

void tst_HighDpi::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vistaro"));
    QApplication::setWindowIcon(PixelArtIcon(QStringLiteral(":/pictures/MAINICON.xpm")));
    // With another ratio the comparisons below would have no meaning; when initTestCase fails, Qt
    // Test does not run the other cases.
    QCOMPARE(qApp->devicePixelRatio(), qreal(Scale));
}

void tst_HighDpi::controlsInside_data()
{
    QTest::addColumn<QString>("form");
    for (const QString &form : FormClasses)
        QTest::newRow(qPrintable(form)) << form;
}

void tst_HighDpi::controlsInside()
{
    QFETCH(QString, form);
    const std::unique_ptr<QWidget> window = MakeForm(form);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QRect inside = window->rect();
    for (const QWidget *control : window->findChildren<QWidget *>()) {
        // Leaves out controls that stay hidden while the form is shown, and child windows, which
        // have a place of their own on the screen.
        if (!control->isVisibleTo(window.get()) || control->isWindow())
            continue;
        // A nested control's position counts from its parent, so it is mapped to the form before
        // comparing.
        const QRect where(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        QVERIFY2(inside.contains(where), qPrintable(control->objectName()));
    }
}

void tst_HighDpi::toolBarPictures_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picture");
    QTest::newRow("Load") << "LoadSpdBtn"
                          << ":/pictures/load.xpm";
    QTest::newRow("Clear") << "ClearSpdBtn"
                           << ":/pictures/clear.xpm";
    QTest::newRow("View") << "ViewSpdBtn"
                          << ":/pictures/view.xpm";
    QTest::newRow("Setup") << "SetupSpdBtn"
                           << ":/pictures/setup.xpm";
}

void tst_HighDpi::toolBarPictures()
{
    QFETCH(QString, button);
    QFETCH(QString, picture);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *tool = form.findChild<QWidget *>(button);
    QVERIFY(tool);
    QVERIFY(ShowsCrisp(tool->grab().toImage(), LeftHalf(picture)));
}

void tst_HighDpi::aboutBoxIcon()
{
    TMainForm form;
    bool crisp = false;
    WhenModal<TAboutBox>([&crisp](TAboutBox *about) {
        // The result is carried out of the handler, as a QVERIFY in here would leave only the
        // handler and the box would stay open.
        crisp = ShowsCrisp(about->ProgramIcon->grab().toImage(),
                           QImage(QStringLiteral(":/pictures/MAINICON.xpm")));
        about->accept();
    });
    form.AboutBoxWZ1->Execute();
    QVERIFY(crisp);
}

void tst_HighDpi::galleryPicture()
{
    Sandbox box;
    QImage checks(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < checks.height(); ++y) {
        // Neighbours across and down always differ, so smoothing would mix the two colours at
        // every edge and no exact match would be left.
        for (int x = 0; x < checks.width(); ++x)
            checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 0) : qRgb(0, 0, 128));
    }
    QVERIFY(checks.save(box.PathOf(QStringLiteral("checks.bmp")), "BMP"));
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    LoadNamed(form, {QStringLiteral("checks.bmp")});
    // Lets pending layout and paint events run before the picture is grabbed.
    QCoreApplication::processEvents();
    QVERIFY(ShowsCrisp(form.Display->viewport()->grab().toImage(), checks));
}

QTEST_MAIN(tst_HighDpi)
#include "tst_highdpi.moc"
