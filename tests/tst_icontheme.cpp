// The program's icon as the desktop's icon theme gets it: each size drawn from the 32 x 32 art
// without a blurred pixel, and the scalable picture the same art.

#include <QProcess>
#include <QSet>
#include <QtTest>

#include "resources/desktop/IconTheme.h"

namespace {

// Compares the icon files of the theme folder, pixel by pixel, with the art built into the test.
// Read brings each picture into one form, so equal pixels have equal numbers. The fixed sizes are
// checked for colours, then the whole multiples of the art for exact repetition, and last the
// scalable picture, rendered by rsvg-convert, against the fixed files of the same size. The folder
// comes from the build as a string macro, joined to the literal after it.
const QString Theme = QStringLiteral(VISTARO_ICON_THEME_DIR "/hicolor/");

// Every fully transparent pixel alike, whatever colour a reader gives it.
QImage Read(const QString &path)
{
    // ARGB32 gives each pixel as one number with its alpha, whatever the file's own format.
    QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                image.setPixel(x, y, 0);
        }
    }
    return image;
}

QImage Art()
{
    return Read(QStringLiteral(":/pictures/MAINICON.xpm"));
}

QSet<QRgb> Colours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    }
    return colours;
}

// The scalable picture rendered at size x size by another program, or a null image.
QImage Rendered(int size)
{
    // The folder is removed when this function returns, so the picture is read into memory before
    // that.
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.png"));
    QProcess render;
    render.start(QStringLiteral("rsvg-convert"),
                 {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"),
                  QString::number(size), QStringLiteral("-o"), out,
                  Theme + QStringLiteral("scalable/apps/vistaro.svg")});
    // A program that is not installed also ends here, since waiting then fails; the caller reports
    // the null image.
    if (!render.waitForFinished(30000) || render.exitStatus() != QProcess::NormalExit
        || render.exitCode() != 0)
        return {};
    return Read(out);
}

} // namespace

class tst_IconTheme : public QObject
{
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void wholeMultiplesRepeatEveryPixel_data();
    void wholeMultiplesRepeatEveryPixel();
    void scalableIsTheArt_data();
    void scalableIsTheArt();
};

void tst_IconTheme::sizes_data()
{
    QTest::addColumn<int>("size");
    for (const int size : ThemeSizes)
        QTest::newRow(qPrintable(QStringLiteral("%1 pixels").arg(size))) << size;
}

void tst_IconTheme::sizes()
{
    QFETCH(int, size);
    // One arg call fills both places: 48 gives 48x48.
    const QImage icon = Read(Theme + QStringLiteral("%1x%1/apps/vistaro.png").arg(size));
    QCOMPARE(icon.size(), QSize(size, size));
    // Blurring would mix neighbouring colours into ones the art does not have.
    const QSet<QRgb> art = Colours(Art());
    // Sizes that are no multiple of 32 must repeat some pixels unevenly, so here only the colours
    // are compared, not the places.
    for (const QRgb colour : Colours(icon))
        QVERIFY2(art.contains(colour), qPrintable(QColor::fromRgba(colour).name(QColor::HexArgb)));
}

void tst_IconTheme::wholeMultiplesRepeatEveryPixel_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("the art's own size") << 32;
    QTest::newRow("twice") << 64;
    QTest::newRow("four times") << 128;
    QTest::newRow("eight times") << 256;
}

void tst_IconTheme::wholeMultiplesRepeatEveryPixel()
{
    QFETCH(int, size);
    const QImage art = Art();
    const QImage icon = Read(Theme + QStringLiteral("%1x%1/apps/vistaro.png").arg(size));
    // The rows are multiples of 32, so k is whole: 128 gives 4, and icon column 5 shows art column
    // 1.
    const int k = size / art.width();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (icon.pixel(x, y) != art.pixel(x / k, y / k))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

void tst_IconTheme::scalableIsTheArt_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("at the art's size") << 32;
    QTest::newRow("at the largest fixed size") << 256;
}

void tst_IconTheme::scalableIsTheArt()
{
    QFETCH(int, size);
    const QImage rendered = Rendered(size);
    QVERIFY2(!rendered.isNull(), "rsvg-convert did not render the picture (scripts/deps)");
    // Both sizes here are also rows of the whole-multiples case, which ties these files to the art
    // itself.
    const QImage expected = Read(Theme + QStringLiteral("%1x%1/apps/vistaro.png").arg(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (rendered.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

// Images are read and compared without a window, so no display is needed.
QTEST_GUILESS_MAIN(tst_IconTheme)
#include "tst_icontheme.moc"
