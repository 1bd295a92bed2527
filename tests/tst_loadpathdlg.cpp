// The load path dialog: its form, where it opens, what OK, Cancel and Help give back, and
// what its file list previews.

#include <QtTest>

#include "Entries.h"
#include "ModalCatcher.h"
#include "Sandbox.h"
#include "dialogs/Help.h"
#include "dialogs/Load.h"
#include "platform/controls/TDirectoryListBox.h"
#include "platform/controls/TDriveComboBox.h"
#include "platform/controls/TFileListBox.h"
#include "platform/controls/TFilterComboBox.h"
#include "platform/forms/FormScale.h"
#include "platform/forms/ModalForm.h"

namespace {

// The form is laid out at 96 pixels per inch.
const FormScale Design(96);

// Texts come back in row order, so a comparison with an expected list checks the sorting as well
// as the names.
QStringList Items(const QListWidget *list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Gives -1 when no line has the text. With several matches the last one wins: the directory list
// starts with the chain of parent folders, so a subfolder named like one of its parents is found
// at its own, lower line.
int RowOf(const QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? -1 : list->row(found.last());
}

// A user's move in the open dialog.
void Act(TLoadPathDlg *dialog, const QString &action)
{
    // An action is either a fixed word or a prefix followed by the text of a line: mid(13) skips
    // "double click " and mid(6) skips "enter ". An empty action does nothing.
    TDirectoryListBox *dirs = dialog->DirectoryListBox1;
    if (action == QLatin1String("icons")) {
        dialog->FilterComboBox1->setCurrentIndex(1);
    } else if (action == QLatin1String("root line")) {
        dirs->OpenLine(0);
    } else if (action.startsWith(QLatin1String("double click "))) {
        // visualItemRect answers in viewport coordinates, which is why the mouse events go to the
        // viewport and not to the list itself.
        const QRect line = dirs->visualItemRect(dirs->item(RowOf(dirs, action.mid(13))));
        // A user's double click begins with an ordinary click, so one is sent first and the list
        // sees the events in their natural order.
        QTest::mouseClick(dirs->viewport(), Qt::LeftButton, {}, line.center());
        QTest::mouseDClick(dirs->viewport(), Qt::LeftButton, {}, line.center());
    } else if (action.startsWith(QLatin1String("enter "))) {
        // OKBtn is the default button, so a Return that the list let pass could press it and end
        // the dialog. The visibility check below guards against that.
        dirs->setFocus();
        dirs->setCurrentRow(RowOf(dirs, action.mid(6)));
        QTest::keyClick(dirs, Qt::Key_Return);
        // Enter opened the folder and left the dialog open.
        QVERIFY(dialog->isVisible());
    } else if (!action.isEmpty()) {
        // A misspelt action in a data row fails the test instead of passing unnoticed. The macro
        // returns from Act alone, so the calling lambda goes on and can still close the dialog.
        QFAIL(qPrintable("unknown action " + action));
    }
}

} // namespace

// Qt Test runs the private slots in the order declared and feeds each test from the slot of the
// same name ending in _data. Tests of the modal call share one pattern: WhenModal is given a
// lambda first, then ExecuteLoadPathDlg runs the dialog and returns once the lambda has closed it.
// The current directory and the LoadPathDlg pointer belong to the whole process, so each test
// starts with a Sandbox of its own.
class tst_LoadPathDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void form();
    void controls_data();
    void controls();
    void tabOrder();
    void lineHeights();
    void opensAt_data();
    void opensAt();
    void ok_data();
    void ok();
    void freshEachTime();
    void cancel_data();
    void cancel();
    void helpAndBack();
    void fileListPreview_data();
    void fileListPreview();
};

void tst_LoadPathDlg::form()
{
    // Declared before the dialog, so it is also destroyed after it, and the dialog has its folder
    // for as long as it lives.
    Sandbox sandbox;
    TLoadPathDlg dialog(nullptr);
    dialog.show();
    QCOMPARE(dialog.objectName(), QStringLiteral("LoadPathDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Load Path"));
    QCOMPARE(dialog.size(), Design.Of(QSize(351, 260)));
    // Equal minimum and maximum sizes mean the user cannot resize the form.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.font().pixelSize(), Design.Of(11));
    QVERIFY(dialog.font().bold());
    QVERIFY(dialog.OKBtn->isDefault());
    QCOMPARE(dialog.focusWidget(), dialog.OKBtn);
    QVERIFY(!dialog.FileListBox1->isEnabled());
    QVERIFY(!dialog.FilterComboBox1->isEditable());
    // The filter is a run of name and mask pairs parted by bars. The names become the two entries
    // of the box, and the masks go to the linked file list.
    QCOMPARE(dialog.FilterComboBox1->Filter(), QStringLiteral("Bitmaps|*.bmp|Icons|*.ico"));
    // The inner parentheses keep the commas of the braced lists from being read as further
    // arguments of the macro.
    QCOMPARE(
        (QStringList{dialog.FilterComboBox1->itemText(0), dialog.FilterComboBox1->itemText(1)}),
        (QStringList{"Bitmaps", "Icons"}));
    QCOMPARE(dialog.FilterComboBox1->count(), 2);
    // Linked as the form has it.
    QCOMPARE(dialog.DriveComboBox1->DirList(), dialog.DirectoryListBox1);
    QCOMPARE(dialog.DirectoryListBox1->FileList(), dialog.FileListBox1);
    QCOMPARE(dialog.FilterComboBox1->FileList(), dialog.FileListBox1);
    // Nothing has been picked yet, so this mask has come from the first pair of the filter through
    // the link checked above.
    QCOMPARE(dialog.FileListBox1->Mask(), QStringLiteral("*.bmp"));
}

// Rectangles are in design pixels and are scaled by Design.Of before the comparison. The text
// column is compared for push buttons alone, so its empty entries make no claim about the other
// controls.
void tst_LoadPathDlg::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("bevel") << "Bevel1" << QRect(8, 8, 329, 201) << "";
    QTest::newRow("drive selector") << "DriveComboBox1" << QRect(24, 24, 145, 19) << "";
    QTest::newRow("file-type selector") << "FilterComboBox1" << QRect(176, 24, 145, 20) << "";
    QTest::newRow("directory list") << "DirectoryListBox1" << QRect(24, 56, 145, 137) << "";
    QTest::newRow("file list") << "FileListBox1" << QRect(176, 56, 145, 137) << "";
    QTest::newRow("OK") << "OKBtn" << QRect(8, 224, 80, 27) << "OK";
    QTest::newRow("Cancel") << "CancelBtn" << QRect(136, 224, 80, 27) << "Cancel";
    QTest::newRow("Help") << "HelpBtn" << QRect(256, 224, 80, 27) << "&Help";
}

void tst_LoadPathDlg::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    Sandbox sandbox;
    TLoadPathDlg dialog(nullptr);
    auto *control = dialog.findChild<QWidget *>(name);
    QVERIFY(control);
    // Geometry is relative to the parent widget, so the rectangles mean what the table says just
    // when the control sits directly on the dialog.
    QCOMPARE(control->parentWidget(), &dialog);
    QCOMPARE(control->geometry(), Design.Of(geometry));
    if (auto *button = qobject_cast<QPushButton *>(control)) {
        QCOMPARE(button->text(), text);
        QVERIFY(!button->icon().isNull());
    }
}

void tst_LoadPathDlg::tabOrder()
{
    Sandbox sandbox;
    TLoadPathDlg dialog(nullptr);
    // The names stand in the expected tab order, so the same list serves as the filter for the
    // walk and as its result.
    const QStringList ours{"OKBtn",        "CancelBtn",      "HelpBtn",        "DirectoryListBox1",
                           "FileListBox1", "DriveComboBox1", "FilterComboBox1"};
    QStringList order;
    QWidget *w = dialog.OKBtn;
    // The focus chain is a ring that also holds inner widgets, such as the viewports of the lists.
    // The walk starts at OKBtn, notes each of our controls the first time it turns up, skips the
    // rest, and ends when it is back at the start.
    do {
        if (ours.contains(w->objectName()) && !order.contains(w->objectName()))
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != dialog.OKBtn);
    QCOMPARE(order, ours);
}

void tst_LoadPathDlg::lineHeights()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"a.bmp", "sub/"});
    TLoadPathDlg dialog(nullptr);
    dialog.show();
    const QListWidget *dirs = dialog.DirectoryListBox1;
    const QListWidget *files = dialog.FileListBox1;
    // Both lists need a first line before its height can be measured. The directory list has the
    // chain of parents as well as "sub", while the file list shows just a.bmp.
    QVERIFY(dirs->count() > 1 && files->count() == 1);
    QCOMPARE(dirs->visualItemRect(dirs->item(0)).height(), Design.Of(16));
    QCOMPARE(files->visualItemRect(files->item(0)).height(), Design.Of(13));
}

// Each row gives the folder handed in and the folder the dialog must open at. The empty row
// expects the sandbox because that is the current directory when the dialog starts.
void tst_LoadPathDlg::opensAt_data()
{
    QTest::addColumn<QString>("dir"); // relative to the sandbox; "=" the sandbox itself
    QTest::addColumn<QString>("opensAt");

    QTest::newRow("nothing yet: the current directory") << ""
                                                        << "=";
    QTest::newRow("the last folder") << "=/sub"
                                     << "=/sub";
    QTest::newRow("the last folder with a closing slash") << "=/sub/"
                                                          << "=/sub";
    // Neither "gone" nor "deeper" exists, so the search climbs two levels and stops at the
    // sandbox.
    QTest::newRow("a gone folder: its nearest parent") << "=/gone/deeper"
                                                       << "=";
    QTest::newRow("a gone folder below another: its parent") << "=/sub/gone"
                                                             << "=/sub";
    QTest::newRow("a file, not a folder: its folder") << "=/a.bmp"
                                                      << "=";
    // Just "sub" is made, so "SUB" counts as missing and the dialog falls back to the parent. This
    // row needs a file system that tells case apart.
    QTest::newRow("case differs: another folder, which is gone") << "=/SUB"
                                                                 << "=";
    QTest::newRow("the root") << "/"
                              << "/";
}

void tst_LoadPathDlg::opensAt()
{
    QFETCH(QString, dir);
    QFETCH(QString, opensAt);

    Sandbox sandbox;
    MakeEntries(sandbox, {"a.bmp", "sub/", "sub/b.bmp"});
    // Rows without the mark, such as "" and "/", pass through unchanged.
    dir.replace('=', sandbox.Path());
    opensAt.replace('=', sandbox.Path());
    QString ext;
    QString list, current, files, filter, drive, driveOf;
    // The values are copied out while the dialog is open and compared after the call. A failed
    // QCOMPARE in here would return from the lambda before the click on Cancel, and the dialog
    // would stay open.
    WhenModal<TLoadPathDlg>([&](TLoadPathDlg *dialog) {
        list = dialog->DirectoryListBox1->Directory();
        current = QDir::currentPath();
        files = dialog->FileListBox1->Directory();
        filter = dialog->FilterComboBox1->currentText();
        drive = dialog->DriveComboBox1->currentText();
        driveOf = dialog->DriveComboBox1->DriveOf(opensAt);
        dialog->CancelBtn->click();
    });
    QCOMPARE(ExecuteLoadPathDlg(dir, ext), qint16(mrCancel));
    QCOMPARE(list, opensAt);
    // Opening the dialog already moves the current directory of the process, before the user has
    // done anything.
    QCOMPARE(current, opensAt);
    QCOMPARE(files, opensAt);
    QCOMPARE(filter, QStringLiteral("Bitmaps"));
    QCOMPARE(drive, driveOf);
}

// Each row names the folder handed in, the moves made in the dialog, and the folder and extension
// that OK must give back.
void tst_LoadPathDlg::ok_data()
{
    QTest::addColumn<QString>("dir"); // "=" the sandbox
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("ext");

    QTest::newRow("at once: the folder and bitmaps") << "=" << QStringList{} << "="
                                                     << ".bmp";
    QTest::newRow("first load: the current directory") << "" << QStringList{} << "="
                                                       << ".bmp";
    QTest::newRow("Icons gives .ico") << "=" << QStringList{"icons"} << "="
                                      << ".ico";
    QTest::newRow("the root gives /") << "=" << QStringList{"root line"} << "/"
                                      << ".bmp";
    QTest::newRow("double click enters a folder")
        << "=" << QStringList{"double click sub"} << "=/sub"
        << ".bmp";
    QTest::newRow("Enter enters a folder") << "=" << QStringList{"enter sub"} << "=/sub"
                                           << ".bmp";
    // Starts two levels down, in sub/deeper. The line "sub" is then a parent in the chain, so
    // Enter on it goes up to =/sub; the switch to Icons afterwards changes the extension to .ico
    // and leaves the folder alone.
    QTest::newRow("a line of the chain goes up")
        << "=/sub/deeper" << QStringList{"enter sub", "icons"} << "=/sub"
        << ".ico";
}

void tst_LoadPathDlg::ok()
{
    QFETCH(QString, dir);
    QFETCH(QStringList, actions);
    QFETCH(QString, chosen);
    QFETCH(QString, ext);

    Sandbox sandbox;
    MakeEntries(sandbox, {"sub/", "sub/deeper/"});
    dir.replace('=', sandbox.Path());
    chosen.replace('=', sandbox.Path());
    // A text that is no extension, so the comparison with the expected one fails if the call does
    // not write its result.
    QString Ext = QStringLiteral("unused on the way in");
    bool held = false;
    WhenModal<TLoadPathDlg>([&actions, &held](TLoadPathDlg *dialog) {
        // LoadPathDlg points to the dialog while it is open and is null again after the call. The
        // first half can be seen just from in here, so it is kept in a flag.
        held = LoadPathDlg == dialog;
        for (const QString &action : actions)
            Act(dialog, action);
        dialog->OKBtn->click();
    });
    QCOMPARE(ExecuteLoadPathDlg(dir, Ext), qint16(mrOk));
    QVERIFY(held);
    QCOMPARE(LoadPathDlg, nullptr);
    // dir goes in as the starting folder and comes out as the chosen one; OK also leaves the
    // current directory there.
    QCOMPARE(dir, chosen);
    QCOMPARE(Ext, ext);
    QCOMPARE(QDir::currentPath(), chosen);
}

void tst_LoadPathDlg::freshEachTime()
{
    Sandbox sandbox;
    QString dir = sandbox.Path(), ext;
    // The first run ends with Icons chosen. The second must open with Bitmaps again, which shows
    // that the filter is not carried over between calls even though the same dir and ext are
    // passed.
    WhenModal<TLoadPathDlg>([](TLoadPathDlg *dialog) {
        dialog->FilterComboBox1->setCurrentIndex(1);
        dialog->OKBtn->click();
    });
    QCOMPARE(ExecuteLoadPathDlg(dir, ext), qint16(mrOk));
    QCOMPARE(ext, QStringLiteral(".ico"));

    QString shown;
    WhenModal<TLoadPathDlg>([&shown](TLoadPathDlg *dialog) {
        shown = dialog->FilterComboBox1->currentText() + " " + dialog->FileListBox1->Mask();
        dialog->OKBtn->click();
    });
    QCOMPARE(ExecuteLoadPathDlg(dir, ext), qint16(mrOk));
    QCOMPARE(shown, QStringLiteral("Bitmaps *.bmp"));
    QCOMPARE(ext, QStringLiteral(".bmp"));
    // Nothing of the dialogs is left behind.
    QVERIFY(!QApplication::topLevelWidgets().contains(nullptr));
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TLoadPathDlg *>(w));
}

void tst_LoadPathDlg::cancel_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("window's Close") << "close";
}

void tst_LoadPathDlg::cancel()
{
    QFETCH(QString, how);

    Sandbox sandbox;
    MakeEntries(sandbox, {"sub/"});
    QString dir = sandbox.Path(), ext = QStringLiteral(".ico");
    // The user moves to another folder before dismissing the dialog, so a dir that is still the
    // sandbox afterwards shows that the move was not handed back.
    WhenModal<TLoadPathDlg>([&how](TLoadPathDlg *dialog) {
        Act(dialog, QStringLiteral("enter sub"));
        Act(dialog, QStringLiteral("icons"));
        Dismiss(dialog, how, dialog->CancelBtn);
    });
    QCOMPARE(ExecuteLoadPathDlg(dir, ext), qint16(mrCancel));
    QCOMPARE(dir, sandbox.Path());
    QCOMPARE(ext, QStringLiteral(".ico"));
    // The move of the directory list is not undone.
    QCOMPARE(QDir::currentPath(), sandbox.PathOf("sub"));
}

void tst_LoadPathDlg::helpAndBack()
{
    Sandbox sandbox;
    MakeEntries(sandbox, {"sub/", "sub/x.ico"});
    QString dir = sandbox.Path(), ext;
    QString before, after, helpTitle;
    // Joins the drive, folder, filter, listed files and current directory into one string, so a
    // single comparison covers them and a failure prints both states.
    auto state = [](TLoadPathDlg *d) {
        return QStringList{d->DriveComboBox1->currentText(), d->DirectoryListBox1->Directory(),
                           d->FilterComboBox1->currentText(), Items(d->FileListBox1).join(','),
                           QDir::currentPath()}
            .join('|');
    };
    WhenModal<TLoadPathDlg>([&](TLoadPathDlg *dialog) {
        Act(dialog, QStringLiteral("enter sub"));
        Act(dialog, QStringLiteral("icons"));
        before = state(dialog);
        // Has to be set up before the click on HelpBtn, because the click does not return until
        // the help dialog is closed.
        WhenModal<THelpDlg>([&helpTitle](THelpDlg *help) {
            helpTitle = help->windowTitle();
            help->close();
        });
        dialog->HelpBtn->click();
        after = state(dialog);
        QVERIFY(dialog->isVisible());
        dialog->OKBtn->click();
    });
    QCOMPARE(ExecuteLoadPathDlg(dir, ext), qint16(mrOk));
    QCOMPARE(helpTitle, QStringLiteral("Vistaro Help"));
    QCOMPARE(after, before);
    // Shows that the moves had taken effect before Help was opened; otherwise two equal but
    // untouched states would pass the comparison above.
    QVERIFY(before.contains("x.ico"));
    QCOMPARE(dir, sandbox.PathOf("sub"));
    QCOMPARE(ext, QStringLiteral(".ico"));
}

void tst_LoadPathDlg::fileListPreview_data()
{
    QTest::addColumn<bool>("icons");
    QTest::addColumn<QStringList>("shown");

    // The order tells two rules: img2 comes before img10, so numbers sort by value, and UPPER.BMP
    // comes last, so case is ignored, in sorting as in matching the mask. The link to img2.bmp is
    // listed, the one to a missing file is not.
    QTest::newRow("bitmaps: ordinary files only")
        << false << QStringList{"img2.bmp", "img10.bmp", "link.bmp", "UPPER.BMP"};
    QTest::newRow("icons") << true << QStringList{"a.ico"};
}

void tst_LoadPathDlg::fileListPreview()
{
    QFETCH(bool, icons);
    QFETCH(QStringList, shown);

    Sandbox sandbox;
    // Most names end in .bmp on purpose, so an entry missing from the bitmap list is missing for
    // its kind or its leading dot, not for its extension.
    MakeEntries(sandbox,
                {"img10.bmp", "img2.bmp", "UPPER.BMP", ".hidden.bmp", "old.bmp/", ".folder.bmp/",
                 "pipe.bmp|", "gone.bmp>nowhere", "link.bmp>img2.bmp", "a.ico", "note.txt!"});
    // No folder is passed and the dialog is not shown: the file list is filled from the current
    // directory during construction, and again when the filter changes.
    TLoadPathDlg dialog(nullptr);
    if (icons)
        dialog.FilterComboBox1->setCurrentIndex(1);
    QCOMPARE(Items(dialog.FileListBox1), shown);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_LoadPathDlg)
#include "tst_loadpathdlg.moc"
