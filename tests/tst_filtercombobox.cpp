// The file-type selector: its entries from the filter, and the mask it gives the file list.

#include <QtTest>

#include "platform/controls/TFileListBox.h"
#include "platform/controls/TFilterComboBox.h"

// Feeds the selector filter strings, which name a description and its mask in turn between bars,
// and reads back what it makes of them. The table-driven case looks at one selector alone: its
// entries, its selection and its mask. The other case connects a file list and follows the mask as
// it passes from the selector to the list.
class tst_FilterComboBox : public QObject
{
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void choosingSetsTheMask();
};

void tst_FilterComboBox::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QString>("firstMask");

    QTest::newRow("bitmaps and icons")
        << "Bitmaps|*.bmp|Icons|*.ico" << QStringList{"Bitmaps", "Icons"} << "*.bmp";
    QTest::newRow("one entry") << "All|*" << QStringList{"All"} << "*";
    QTest::newRow("a description without a mask is dropped")
        << "Icons|*.ico|Odd" << QStringList{"Icons"} << "*.ico";
    QTest::newRow("empty") << "" << QStringList{} << "";
}

void tst_FilterComboBox::filter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, descriptions);
    QFETCH(QString, firstMask);

    TFilterComboBox types;
    types.SetFilter(filter);
    QVERIFY(!types.isEditable());
    QCOMPARE(types.Filter(), filter);
    QStringList shown;
    for (int i = 0; i < types.count(); ++i)
        shown << types.itemText(i);
    QCOMPARE(shown, descriptions);
    // Setting a filter selects its first entry without help; with no entries the index is -1 and
    // the mask is empty.
    QCOMPARE(types.currentIndex(), descriptions.isEmpty() ? -1 : 0);
    QCOMPARE(types.Mask(), firstMask);
}

void tst_FilterComboBox::choosingSetsTheMask()
{
    TFileListBox files;
    // This mask is in neither filter, so the first comparison below shows that connecting the list
    // hands it the current mask at once, before the selection changes.
    files.SetMask(QStringLiteral("*.txt"));
    TFilterComboBox types;
    types.SetFilter(QStringLiteral("Bitmaps|*.bmp|Icons|*.ico"));
    types.SetFileList(&files);
    QCOMPARE(files.Mask(), QStringLiteral("*.bmp"));
    types.setCurrentIndex(1);
    QCOMPARE(files.Mask(), QStringLiteral("*.ico"));
    // A new filter starts again at its first entry.
    types.SetFilter(QStringLiteral("Pictures|*.png|Bitmaps|*.bmp"));
    QCOMPARE(files.Mask(), QStringLiteral("*.png"));
}

QTEST_MAIN(tst_FilterComboBox)
#include "tst_filtercombobox.moc"
