// The file list: the ordinary files of its folder that match its mask.

#include <QtTest>

#include "Entries.h"
#include "Sandbox.h"
#include "platform/controls/TFileListBox.h"

// Fills a folder with entries of every kind and checks which of them a TFileListBox shows, and in
// which order. The rows depend on both the mask and the folder, and setting either one reads the
// list anew.
class tst_FileListBox : public QObject
{
    Q_OBJECT

private slots:
    void shows_data();
    void shows();
    void followsFolderAndMask();
};

void tst_FileListBox::shows_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("shown");

    // The link to img2.bmp is shown because its target is an ordinary file; the hidden file, the
    // folders, the FIFO and the broken link match the mask but are left out.
    QTest::newRow("bitmaps, ordinary files only, natural order")
        << "*.bmp" << QStringList{"img2.bmp", "img10.bmp", "link.bmp", "UPPER.BMP"};
    QTest::newRow("icons") << "*.ico" << QStringList{"a.ico"};
    // Even a mask that takes every name does not bring in hidden files or folders.
    QTest::newRow("every ordinary file") << "*" << QStringList{"a.ico",    "img2.bmp", "img10.bmp",
                                                               "link.bmp", "note.txt", "UPPER.BMP"};
    QTest::newRow("nothing matches") << "*.png" << QStringList{};
}

void tst_FileListBox::shows()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, shown);

    Sandbox sandbox;
    MakeEntries(sandbox,
                {"img10.bmp", "img2.bmp", "UPPER.BMP", ".hidden.bmp", "old.bmp/", ".folder.bmp/",
                 "pipe.bmp|", "gone.bmp>nowhere", "link.bmp>img2.bmp", "a.ico", "note.txt!"});
    TFileListBox files;
    files.SetMask(mask);
    files.SetDirectory(sandbox.Path());
    QStringList items;
    for (int i = 0; i < files.count(); ++i)
        items << files.item(i)->text();
    QCOMPARE(items, shown);
}

void tst_FileListBox::followsFolderAndMask()
{
    Sandbox first;
    MakeEntries(first, {"a.bmp", "b.ico"});
    Sandbox second;
    MakeEntries(second, {"c.bmp", "d.bmp"});
    TFileListBox files;
    QCOMPARE(files.count(), 0); // no folder yet

    files.SetMask(QStringLiteral("*.bmp"));
    files.SetDirectory(first.Path());
    QCOMPARE(files.count(), 1);
    files.SetMask(QStringLiteral("*.ico"));
    // Changing the mask alone must refresh the rows, without another call to SetDirectory.
    QCOMPARE(files.item(0)->text(), QStringLiteral("b.ico"));
    files.SetMask(QStringLiteral("*.bmp"));
    files.SetDirectory(second.Path());
    QCOMPARE(files.count(), 2);
    // A folder that does not exist empties the list without an error; the rows of the previous
    // folder must not stay.
    files.SetDirectory(second.PathOf("gone"));
    QCOMPARE(files.count(), 0);
}

QTEST_MAIN(tst_FileListBox)
#include "tst_filelistbox.moc"
