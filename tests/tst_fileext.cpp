// The extension of a file name or mask.

#include <QtTest>

#include "platform/files/FileExt.h"

// Checks that ExtractFileExt returns the part from the last dot on, dot included and case kept, or
// an empty text if there is no such dot.
class tst_FileExt : public QObject
{
    Q_OBJECT

private slots:
    void extension_data();
    void extension();
};

void tst_FileExt::extension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ext");

    QTest::newRow("bitmaps") << "*.bmp"
                             << ".bmp";
    QTest::newRow("icons") << "*.ico"
                           << ".ico";
    QTest::newRow("any extension") << "*.*"
                                   << ".*";
    QTest::newRow("no dot") << "*"
                            << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("the last dot") << "a.b.c"
                                  << ".c";
    QTest::newRow("a dot at the end") << "name."
                                      << ".";
    // The scan from the end meets the slash before any dot, so a dot in a folder's name does not
    // count.
    QTest::newRow("a dot only in a folder") << "/pics.old/name"
                                            << "";
    QTest::newRow("a folder and a name") << "/pics.old/name.ICO"
                                         << ".ICO";
    // The colon ends the scan just as a slash does, so the dot in front of it is not reached.
    QTest::newRow("a colon stops the scan") << "a.b:c"
                                            << "";
    // A leading dot is treated like any other, so nothing is left as the base name.
    QTest::newRow("a hidden name is all extension") << ".bmp"
                                                    << ".bmp";
}

void tst_FileExt::extension()
{
    QFETCH(QString, name);
    QFETCH(QString, ext);
    QCOMPARE(ExtractFileExt(name), ext);
}

QTEST_MAIN(tst_FileExt)
#include "tst_fileext.moc"
