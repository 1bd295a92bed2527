// The table of the formats the program reads: which file names are of which format, and
// that the reader takes exactly the files that a load of the type lists.

#include <QtTest>

#include "platform/files/DirSearch.h"
#include "platform/files/PictureFormats.h"

// Checks FormatOf against fixed answers, then against MatchesMask with the mask that PatternOf
// makes from each format's extension. The second check needs no expected column: the two ways of
// deciding only have to agree, for every name and every entry of PictureFormats. The last slot
// pins the texts built from the formats.
class tst_PictureFormats : public QObject
{
    Q_OBJECT

private slots:
    void formatOf_data();
    void formatOf();
    void readsWhatTheLoadLists_data();
    void readsWhatTheLoadLists();
    void texts();
};

void tst_PictureFormats::formatOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext"); // empty: of no format

    QTest::newRow("a bitmap") << "car.bmp"
                              << ".bmp";
    QTest::newRow("a bitmap in upper case") << "CAR.BMP"
                                            << ".bmp";
    QTest::newRow("an icon in mixed case") << "Star.Ico"
                                           << ".ico";
    QTest::newRow("a path: only the name's end counts") << "/pics.ico/car.bmp"
                                                        << ".bmp";
    QTest::newRow("a name that is the extension alone") << ".ico"
                                                        << ".ico";
    QTest::newRow("a PNG file") << "photo.png"
                                << "";
    QTest::newRow("another extension after it") << "car.bmp.txt"
                                                << "";
    QTest::newRow("no dot before the letters") << "car_bmp"
                                               << "";
    QTest::newRow("no name") << ""
                             << "";
}

void tst_PictureFormats::formatOf()
{
    QFETCH(QString, name);
    QFETCH(QString, ext);
    const PictureFormat *format = FormatOf(name);
    // No format is a null pointer, which is turned into the empty string that the rows use for it.
    QCOMPARE(format ? QString::fromLatin1(format->Ext) : QString(), ext);
}

void tst_PictureFormats::readsWhatTheLoadLists_data()
{
    QTest::addColumn<QString>("name");
    // Near misses as well as matches: two extensions in a row, one letter short or over, no dot,
    // and a blank at the end.
    for (const char *name : {"a.bmp", "a.BMP", "a.Bmp", "a.ico", "A.ICO", ".bmp", "a.bmp.ico",
                             "a.ico.bmp", "a.bm", "a.icon", "abmp", "a.png", "a.bmp "})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_PictureFormats::readsWhatTheLoadLists()
{
    QFETCH(QString, name);
    for (const PictureFormat &format : PictureFormats) {
        const bool listed = MatchesMask(name, PatternOf(QLatin1String(format.Ext)));
        // Compares addresses, so the loop must take each format by reference; a copy would never
        // equal the entry FormatOf returns. For a.ico.bmp both sides are true at .bmp and false at
        // .ico.
        QCOMPARE(FormatOf(name) == &format, listed);
    }
}

void tst_PictureFormats::texts()
{
    // The filter alternates a label and its mask, parted by bars, so the order of the formats
    // shows in it.
    QCOMPARE(FormatFilter(), QStringLiteral("Bitmaps|*.bmp|Icons|*.ico"));
    QCOMPARE(FormatNames(), QStringLiteral("a bitmap (.bmp) or an icon (.ico)"));
    QCOMPARE(PatternOf(QStringLiteral(".ico")), QStringLiteral("*.ico"));
}

QTEST_APPLESS_MAIN(tst_PictureFormats)
#include "tst_pictureformats.moc"
