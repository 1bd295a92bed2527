// The drive selector: which drives it offers, which one holds a folder, and where choosing
// one takes the directory list.

#include <QMessageBox>
#include <QtTest>

#include "Entries.h"
#include "ModalCatcher.h"
#include "Sandbox.h"
#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"

namespace {

// As a user's choice from the drop-down.
void Choose(TDriveComboBox &drives, const QString &drive)
{
    // findText gives -1 for a drive that is not offered, and setCurrentIndex(-1) would silently
    // clear the selection.
    const int index = drives.findText(drive);
    QVERIFY(index >= 0);
    drives.setCurrentIndex(index);
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so it
    // is emitted by hand.
    emit drives.activated(index);
}

} // namespace

// Checks the drives a TDriveComboBox offers, how it finds the drive that holds a folder, and how
// it works together with a linked TDirectoryListBox. Control runs both ways: choosing a drive
// moves the list, and a move of the list updates the drive shown. Apart from mountedDrives(),
// which reads the real machine, the tests give their own drives through SetDrives, so plain
// folders can stand in for mounted ones.
class tst_DriveComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void mountedDrives();
    void driveOf_data();
    void driveOf();
    void choosing();
    void driveThatCannotBeEntered();
};

void tst_DriveComboBox::mountedDrives()
{
    // The mounts differ from machine to machine, so only rules that hold everywhere are checked:
    // the root comes first, each drive is a folder, and none appears twice.
    TDriveComboBox drives;
    const QStringList roots = drives.Drives();
    QVERIFY(!roots.isEmpty());
    QCOMPARE(roots.first(), QStringLiteral("/"));
    QCOMPARE(roots.count("/"), 1);
    for (const QString &root : roots) {
        QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
        QCOMPARE(roots.count(root), 1);
    }
    // Pseudo file systems are not drives.
    QVERIFY(!roots.contains("/proc"));
    QVERIFY(!roots.contains("/sys"));
}

void tst_DriveComboBox::driveOf_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("drive");

    QTest::newRow("the root") << "/"
                              << "/";
    QTest::newRow("on the root's file system") << "/usr/lib"
                                               << "/";
    QTest::newRow("a drive's own root") << "/a/b"
                                        << "/a/b";
    QTest::newRow("below a drive") << "/a/b/c"
                                   << "/a/b";
    // "/", "/a" and "/a/bc" all hold this folder; the deepest of them is the answer.
    QTest::newRow("the longest drive wins") << "/a/bc/d"
                                            << "/a/bc";
    // "/a/bcd" starts with the text "/a/bc" but does not lie below it, so a match must end at a
    // slash or at the end of the folder's name.
    QTest::newRow("a name that only begins like a drive") << "/a/bcd"
                                                          << "/a";
    QTest::newRow("an outer drive") << "/a/x"
                                    << "/a";
}

void tst_DriveComboBox::driveOf()
{
    QFETCH(QString, folder);
    QFETCH(QString, drive);

    TDriveComboBox drives;
    drives.SetDrives({"/a/b", "/a", "/a/bc"});
    // The root is added although it was not given, and the drives come back sorted.
    QCOMPARE(drives.Drives(), (QStringList{"/", "/a", "/a/b", "/a/bc"}));
    QCOMPARE(drives.DriveOf(folder), drive);
}

void tst_DriveComboBox::choosing()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"disk/", "disk/deeper/"});
    const QString disk = sandbox.PathOf("disk");
    TDriveComboBox drives;
    drives.SetDrives({disk});
    TDirectoryListBox list;
    drives.SetDirList(&list);
    // The list is at the sandbox, which lies above disk, so linking selects the root drive.
    QCOMPARE(drives.currentText(), QStringLiteral("/"));

    // A drive not visited yet: its root.
    Choose(drives, disk);
    QCOMPARE(list.Directory(), disk);
    QCOMPARE(QDir::currentPath(), disk);
    QCOMPARE(drives.currentText(), disk);

    // A move within the drive keeps the selection, but it changes the folder to which a later
    // return to this drive leads.
    list.SetDirectory(disk + "/deeper");
    QCOMPARE(drives.currentText(), disk);
    // Back on the first drive: the folder last visited there.
    Choose(drives, "/");
    QCOMPARE(list.Directory(), sandbox.Path());
    QCOMPARE(drives.currentText(), QStringLiteral("/"));
    Choose(drives, disk);
    // The folder remembered for disk is the one the list moved to by itself, not the root that was
    // chosen at first.
    QCOMPARE(list.Directory(), disk + "/deeper");

    // A move of the list that crosses file systems shows the new one.
    list.SetDirectory(QStringLiteral("/"));
    QCOMPARE(drives.currentText(), QStringLiteral("/"));
}

void tst_DriveComboBox::driveThatCannotBeEntered()
{
    Sandbox sandbox;
    TDriveComboBox drives;
    // The folder is never created, so the drive is offered but cannot be entered.
    drives.SetDrives({sandbox.PathOf("unplugged")});
    TDirectoryListBox list;
    drives.SetDirList(&list);

    QString message;
    WhenModal<QMessageBox>([&message](QMessageBox *box) {
        message = box->text();
        box->accept();
    });
    Choose(drives, sandbox.PathOf("unplugged"));
    QCOMPARE(message, QStringLiteral("Invalid filename."));
    QCOMPARE(list.Directory(), sandbox.Path());
    // Choose() had already selected the missing drive, so the box must go back to the drive the
    // list is still on.
    QCOMPARE(drives.currentText(), QStringLiteral("/"));
}

QTEST_MAIN(tst_DriveComboBox)
#include "tst_drivecombobox.moc"
