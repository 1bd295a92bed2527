// The viewing parameters dialog: its controls, what it copies in and out, the typing limit of
// its boxes, the error of a box that does not convert, and the View command around it.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include "Driver.h"
#include "ModalCatcher.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "dialogs/Help.h"
#include "dialogs/View.h"
#include "platform/controls/Fonts.h"
#include "platform/gallery/TImage.h"

namespace {

// The nine values in the order the dialog stores them: ImgH, ImgW, ImgY, ImgX, CellH, CellW,
// CellY, CellX, AutoMode.
using Values = QList<int>;

// Reads the shared parameters into one list, so a test can compare the whole state in a single
// check. AutoMode becomes exactly 1 or 0, so lists of expected values have to use 1 for automatic
// mode.
Values Current()
{
    return {ImgH, ImgW, ImgY, ImgX, CellH, CellW, CellY, CellX, AutoMode ? 1 : 0};
}

// The inverse of Current: sets the shared parameters directly, with no dialog and no re-layout.
// The list must hold all nine values. The first eight are narrowed to 16 bits, so a number outside
// -32768 to 32767 would not read back the same. The parameters outlive a test, so a test that
// depends on them sets them first.
void Apply(const Values &v)
{
    ImgH = qint16(v[0]);
    ImgW = qint16(v[1]);
    ImgY = qint16(v[2]);
    ImgX = qint16(v[3]);
    CellH = qint16(v[4]);
    CellW = qint16(v[5]);
    CellY = qint16(v[6]);
    CellX = qint16(v[7]);
    AutoMode = v[8] != 0;
}

// Box i here edits value i of a Values list, and conversionError indexes both with the same
// number, so the two orders must stay in step. The ninth value, the mode, has a check box instead
// and is left out.
QList<QComboBox *> BoxesInStoringOrder(TViewDlg *d)
{
    return {d->ImgHeight,  d->ImgWidth,  d->ImgTop,  d->ImgLeft,
            d->CellHeight, d->CellWidth, d->CellTop, d->CellLeft};
}

// Replaces a box's text the way a user does: select it all, then type.
void TypeInto(QComboBox *box, const QString &text)
{
    // Keys are sent to the edit, so the typing limit applies as it does for a user. Typing an
    // empty string would send no key and leave the old text standing, hence the Backspace for that
    // case.
    box->lineEdit()->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
    else
        QTest::keyClicks(box->lineEdit(), text);
}

// The eight numbers all differ, so two parameters swapped on the way in or out show up in a
// comparison.
const Values Manual{30, 31, 12, 3, 60, 61, 7, 8, 0};

// A main window in manual mode with three cells placed by Manual.
struct Gallery {
    Gallery()
    {
        form.show();
        // The parameters are set before the pictures are loaded and laid out, so the cells stand
        // where Manual puts them. The second picture is then at x = 8 + 61 + 3 = 72 and y = 7 + 12
        // = 19.
        Apply(Manual);
        for (const QString name : {"a.bmp", "b.bmp", "c.bmp"})
            sandbox.Picture(name, {16, 16});
        LoadNamed(form, {"a.bmp", "b.bmp", "c.bmp"});
        form.Relayout();
    }
    // Moves the second cell away: only a re-layout puts it back.
    void Displace() { form.Combos[1]->_Image.SetPos(400, 400); }
    // The position of the picture itself, not of its cell, so the image offsets are part of it.
    QPoint Second() const { return form.Combos[1]->_Image.BoundsRect().topLeft(); }

    // Declared before the form, so it is destroyed after it: the folder outlives the window
    // showing its pictures.
    Sandbox sandbox;
    TMainForm form;
};

} // namespace

class tst_ViewDlg : public QObject
{
    Q_OBJECT

private slots:
    // conversionError expects this name as the title of the error box.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void form();
    void boxes_data();
    void boxes();
    void typingLimit_data();
    void typingLimit();
    void okKeepsValues_data();
    void okKeepsValues();
    void closingWithoutOk_data();
    void closingWithoutOk();
    void okStoresTypedAndRelays();
    void conversionError_data();
    void conversionError();
    void groupsFollowMode_data();
    void groupsFollowMode();
    void helpReturnsToDialog();
};

// Checks the dialog as built, without showing it. Child geometries are relative to the parent
// widget, so those of the groups and buttons are in the dialog's coordinates.
void tst_ViewDlg::form()
{
    Apply(Manual);
    TViewDlg d(nullptr);
    QCOMPARE(d.objectName(), QStringLiteral("ViewDlg"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Viewing Parameters"));
    QCOMPARE(d.size(), QSize(478, 394));
    // Equal limits mean that the user cannot resize the dialog.
    QCOMPARE(d.minimumSize(), d.maximumSize());
    QCOMPARE(d.font(), PixelFont(QStringLiteral("MS Sans Serif"), 14, true));
    // For a window not yet shown, this is the child that will receive the focus once the window is
    // active.
    QCOMPARE(d.focusWidget(), d.OKBtn);
    QCOMPARE(d.geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());

    QCOMPARE(d.Bevel1->geometry(), QRect(10, 10, 454, 316));
    const QList<std::tuple<QPushButton *, QString, QRect>> buttons{
        {d.OKBtn, "OK", {10, 345, 98, 33}},
        {d.CancelBtn, "Cancel", {187, 345, 99, 33}},
        {d.HelpBtn, "&Help", {364, 345, 99, 33}}};
    for (const auto &[button, text, rect] : buttons) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->geometry(), rect);
        // Only the presence of a picture on the button is checked, not which one.
        QVERIFY(!button->icon().isNull());
    }
    // The default button is the one that Enter presses.
    QVERIFY(d.OKBtn->isDefault());

    const QList<std::tuple<QGroupBox *, QString, QRect>> groups{
        {d.GlobalParam, " Mode ", {30, 20, 198, 70}},
        {d.CellParam, " Cell ", {30, 108, 198, 198}},
        {d.ImgParam, " Image ", {246, 108, 198, 198}}};
    for (const auto &[group, title, rect] : groups) {
        QCOMPARE(group->title(), title);
        QCOMPARE(group->geometry(), rect);
    }
    // The parent is checked because the geometry below is relative to it: 20, 30 inside a group at
    // 30, 20 is 50, 50 in the dialog.
    QCOMPARE(d.Automatic->parentWidget(), d.GlobalParam);
    QCOMPARE(d.Automatic->text(), QStringLiteral(" Automatic Mode"));
    QCOMPARE(d.Automatic->toolTip(), QStringLiteral("Automatic  adjustment of parameters"));
    QCOMPARE(d.Automatic->geometry(), QRect(20, 30, 168, 20));

    // Tab goes through the buttons, then the image group, the cell group and the mode.
    QStringList order;
    // The focus chain is a ring. The loop tests its condition at the end because it starts on the
    // very widget that ends it.
    QWidget *w = d.OKBtn;
    do {
        // A box's edit, which has no name, is part of its box.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != d.OKBtn);
    QCOMPARE(order, (QStringList{"OKBtn", "CancelBtn", "HelpBtn", "ImgHeight", "ImgWidth", "ImgTop",
                                 "ImgLeft", "CellHeight", "CellWidth", "CellTop", "CellLeft",
                                 "Automatic"}));
}

// One row for each box with its label. Both geometries are relative to the group, and the cell and
// image groups use the same positions for matching boxes.
void tst_ViewDlg::boxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("labelGeometry");

    const QStringList heights{"16", "20", "32", "40", "48", "64", "96", "100"};
    // Widths have two entries that heights lack, 60 and 128.
    const QStringList widths{"16", "20", "32", "40", "48", "60", "64", "96", "100", "128"};
    const QStringList offsets{"5", "10", "15", "20", "25", "30", "35", "40", "45", "50"};

    QTest::newRow("cell height") << "CellHeight"
                                 << "CellParam" << QRect(89, 30, 80, 24) << "Height of Cell"
                                 << heights << "Label3"
                                 << "&Height :" << QRect(20, 39, 66, 20);
    QTest::newRow("cell width") << "CellWidth"
                                << "CellParam" << QRect(89, 69, 80, 24) << "Width of Cell" << widths
                                << "Label4"
                                << "&Width :" << QRect(20, 79, 59, 19);
    QTest::newRow("cell top") << "CellTop"
                              << "CellParam" << QRect(89, 108, 80, 24) << "Top Offset of Cell"
                              << offsets << "Label5"
                              << "&Top :" << QRect(20, 118, 45, 20);
    QTest::newRow("cell left") << "CellLeft"
                               << "CellParam" << QRect(89, 148, 80, 24) << "Left Offset of Cell"
                               << offsets << "Label6"
                               << "&Left :" << QRect(20, 158, 42, 19);
    QTest::newRow("image height, its label given the box")
        << "ImgHeight"
        << "ImgParam" << QRect(89, 30, 80, 24) << "Height of Image" << heights << "Label1"
        << "&Height :" << QRect(20, 39, 66, 20);
    QTest::newRow("image width, its label given the box")
        << "ImgWidth"
        << "ImgParam" << QRect(89, 69, 80, 24) << "Width of Image" << widths << "Label2"
        << "&Width :" << QRect(20, 79, 59, 19);
    QTest::newRow("image top") << "ImgTop"
                               << "ImgParam" << QRect(89, 108, 80, 24)
                               << "Top Offset of Image from Cell" << offsets << "Label7"
                               << "&Top :" << QRect(20, 118, 45, 20);
    QTest::newRow("image left, starting at 0")
        << "ImgLeft"
        << "ImgParam" << QRect(89, 148, 80, 24) << "Left Offset of Image within Cell"
        << (QStringList{"0"} + offsets) << "Label8"
        << "&Left :" << QRect(20, 158, 42, 19);
}

// Finds each box and label by object name, so a renamed control fails here even if it looks the
// same.
void tst_ViewDlg::boxes()
{
    QFETCH(QString, box);
    QFETCH(QString, group);
    QFETCH(QRect, geometry);
    QFETCH(QString, hint);
    QFETCH(QStringList, items);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QRect, labelGeometry);

    TViewDlg d(nullptr);
    auto *combo = d.findChild<QComboBox *>(box);
    auto *text = d.findChild<QLabel *>(label);
    // Stops the row when either lookup gave null, before the pointers are used.
    QVERIFY(combo && text);
    QCOMPARE(combo->parentWidget()->objectName(), group);
    QCOMPARE(combo->geometry(), geometry);
    QCOMPARE(combo->toolTip(), hint);
    QVERIFY(combo->isEditable());
    // The longest list has 11 entries, so 20 rows leave room for all of them.
    QCOMPARE(combo->maxVisibleItems(), 20);
    QStringList listed;
    for (int i = 0; i < combo->count(); ++i)
        listed << combo->itemText(i);
    QCOMPARE(listed, items);

    QCOMPARE(text->parentWidget()->objectName(), group);
    QCOMPARE(text->text(), caption);
    QCOMPARE(text->geometry(), labelGeometry);
    // The buddy is what the shortcut in the caption leads to: Alt with the marked letter moves the
    // focus to this box.
    QCOMPARE(text->buddy(), combo);
}

// Each row is played in the order of its columns: put the initial text in, select it if asked,
// press Backspace, then type. No row combines a selection with Backspace, where the first key
// would delete the whole text.
void tst_ViewDlg::typingLimit_data()
{
    QTest::addColumn<QString>("initial"); // put in by the program
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<int>("backspaces");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");

    QTest::newRow("three typed characters, no more") << "" << false << 0 << "1234"
                                                     << "123";
    // The limit counts the text that results from the typing. The selected 64 goes first, so all
    // three new characters fit.
    QTest::newRow("typing replaces a selection") << "64" << true << 0 << "128"
                                                 << "128";
    // A maximum length set on the line edit itself would cut this text to 123, so the limit has to
    // act on typing alone.
    QTest::newRow("a longer value put in shows whole") << "12345" << false << 0 << ""
                                                       << "12345";
    QTest::newRow("no typing onto a longer value") << "12345" << false << 0 << "6"
                                                   << "12345";
    QTest::newRow("a longer value can be shortened") << "12345" << false << 1 << ""
                                                     << "1234";
    // Three Backspaces leave 12. The 3 then fits as the third character, and the 4 and 5 are
    // refused.
    QTest::newRow("shortened below the limit, the limit holds") << "12345" << false << 3 << "345"
                                                                << "123";
    // The lists hold entries beginning with 1, such as 16 and 100, which an inline completer would
    // fill in after the first key.
    QTest::newRow("no completion from the list") << "" << false << 0 << "1"
                                                 << "1";
    QTest::newRow("any characters may be typed") << "" << false << 0 << "a $"
                                                 << "a $";
}

void tst_ViewDlg::typingLimit()
{
    QFETCH(QString, initial);
    QFETCH(bool, selectAll);
    QFETCH(int, backspaces);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    TViewDlg d(nullptr);
    d.show();
    d.activateWindow();
    // A widget has the keyboard focus only while its window is active, and the focus check in the
    // loop depends on that.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    for (QComboBox *box : BoxesInStoringOrder(&d)) {
        box->setEnabled(true);
        // A focused box is what the user types into, and where a completer would act.
        box->setFocus();
        QVERIFY(box->lineEdit()->hasFocus());
        // Text put in by the program rather than typed, which may be longer than three characters.
        box->setEditText(initial);
        QLineEdit *edit = box->lineEdit();
        // Selecting comes after the text is set, since setting it drops any selection.
        if (selectAll)
            edit->selectAll();
        for (int i = 0; i < backspaces; ++i)
            QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, typed);
        QCOMPARE(box->currentText(), result);
    }
}

void tst_ViewDlg::okKeepsValues_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<QStringList>("shown"); // the boxes' texts, in the same order

    QTest::newRow("automatic defaults")
        << Values{64, 64, 15, 0, 40, 50, 10, 10, 1}
        << QStringList{"64", "64", "15", "0", "40", "50", "10", "10"};
    QTest::newRow("manual values")
        << Manual << QStringList{"30", "31", "12", "3", "60", "61", "7", "8"};
    // Every text but the last two is longer than a user could type, so opening the dialog and
    // pressing OK must neither cut such values nor change them.
    QTest::newRow("more than three digits and the 16-bit ends")
        << Values{32767, -32768, 1234, -999, 1000, 4096, -1, 0, 1}
        << QStringList{"32767", "-32768", "1234", "-999", "1000", "4096", "-1", "0"};
}

// Opens the dialog, presses OK with nothing edited and expects the parameters unchanged. What the
// handler sees is kept in locals and checked after the dialog has closed: a failed check inside
// the handler would return from the handler only, before OK is pressed.
void tst_ViewDlg::okKeepsValues()
{
    QFETCH(Values, values);
    QFETCH(QStringList, shown);

    Apply(values);
    QStringList texts;
    bool ticked = false, held = false;
    // The handler is set up before the dialog is opened, because the call that opens it does not
    // return until the dialog has closed.
    WhenModal<TViewDlg>([&](TViewDlg *d) {
        held = ViewDlg == d;
        for (QComboBox *box : BoxesInStoringOrder(d))
            texts << box->currentText();
        ticked = d->Automatic->isChecked();
        d->OKBtn->click();
    });
    // OK gives 1, and Cancel gives 2, as helpReturnsToDialog checks.
    QCOMPARE(ExecuteViewDlg(), qint16(1));
    QCOMPARE(texts, shown);
    QCOMPARE(ticked, values[8] != 0);
    QCOMPARE(Current(), values);
    QVERIFY(held);
    // The global pointer is set only while the dialog is open, as the handler saw, and is null
    // again afterwards.
    QCOMPARE(ViewDlg, nullptr);
}

void tst_ViewDlg::closingWithoutOk_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape key") << "escape";
    QTest::newRow("the window's Close") << "close";
}

// Edits a box and the mode, then leaves by each way other than OK. Neither the parameters nor the
// layout may change, and a second opening must not show the abandoned text.
void tst_ViewDlg::closingWithoutOk()
{
    QFETCH(QString, how);

    Gallery gallery;
    gallery.Displace();
    WhenModal<TViewDlg>([how](TViewDlg *d) {
        // Typed before the mode is clicked: automatic mode disables the groups, and a disabled box
        // takes no keys.
        TypeInto(d->CellWidth, QStringLiteral("70"));
        d->Automatic->click();
        Dismiss(d, how, d->CancelBtn);
    });
    // The first opening goes through the menu and the second through the speed button, so both
    // ways in are used.
    gallery.form.ViewMenu->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(Current(), Manual);
    QCOMPARE(gallery.Second(), QPoint(400, 400)); // not re-laid out

    // The next opening shows the old value again.
    QString shown;
    WhenModal<TViewDlg>([&shown](TViewDlg *d) {
        shown = d->CellWidth->currentText();
        d->CancelBtn->click();
    });
    gallery.form.ViewSpdBtn->click();
    QCOMPARE(shown, QStringLiteral("61"));
}

// The counterpart of closingWithoutOk: the same typed width, but accepted, must reach the
// parameters and move the displaced picture back into its row.
void tst_ViewDlg::okStoresTypedAndRelays()
{
    Gallery gallery;
    gallery.Displace();
    WhenModal<TViewDlg>([](TViewDlg *d) {
        TypeInto(d->CellWidth, QStringLiteral("70"));
        d->OKBtn->click();
    });
    gallery.form.ViewSpdBtn->click();
    Values expected = Manual;
    // Index 5 is CellW in the storing order. The other eight values must stay as they were.
    expected[5] = 70;
    QCOMPARE(Current(), expected);
    // Re-placed at once with the new width: CellX + 70 + ImgX, on the first row.
    QCOMPARE(gallery.Second(), QPoint(8 + 70 + 3, 7 + 12));
}

// Values are stored one by one until a box fails to convert, so in each row the number stored
// equals the index of the failing box.
void tst_ViewDlg::conversionError_data()
{
    QTest::addColumn<int>("failing"); // index of the box, in the storing order
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // how many values take their new boxes' values

    QTest::newRow("ImgTop emptied") << 2 << "" << 2;
    QTest::newRow("letters in the first box") << 0 << "ab" << 0;
    // Three characters, so the typing limit lets them all in. The blank after the number is enough
    // to make the conversion fail.
    QTest::newRow("trailing blank in the last box") << 7 << "12 " << 7;
    QTest::newRow("blank only in CellHeight") << 4 << " " << 4;
    QTest::newRow("a text that looks like a tag shows as typed") << 0 << "<b>" << 0;
}

// Fails one box on OK and checks three things: the message, which values were stored before the
// failure, and that the dialog closes all the same.
void tst_ViewDlg::conversionError()
{
    QFETCH(int, failing);
    QFETCH(QString, text);
    QFETCH(int, stored);

    // Every box gets a new value and the mode is switched on; the failing box gets text.
    const Values typed{40, 41, 22, 13, 70, 71, 17, 18, 1};
    Gallery gallery;
    gallery.Displace();
    QString message, title;
    // The icon and the text format start with values other than those expected, so the checks fail
    // if the message box never appeared.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    WhenModal<TViewDlg>([&](TViewDlg *d) {
        const QList<QComboBox *> boxes = BoxesInStoringOrder(d);
        // All the boxes are filled while the mode is still manual. Switching to automatic
        // afterwards disables them but leaves their texts to be read by OK.
        for (int i = 0; i < boxes.size(); ++i)
            TypeInto(boxes[i], i == failing ? text : QString::number(typed[i]));
        d->Automatic->click();
        // Set up before OK is clicked, since the click does not return until the message box has
        // been answered.
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            message = box->text();
            title = box->windowTitle();
            icon = box->icon();
            format = box->textFormat();
            box->accept();
        });
        d->OKBtn->click();
    });
    gallery.form.ViewMenu->trigger();

    QCOMPARE(message, QStringLiteral("'%1' is not a valid integer value.").arg(text));
    QCOMPARE(title, QStringLiteral("Vistaro"));
    QCOMPARE(icon, QMessageBox::Critical);
    // As plain text, the <b> row is shown literally instead of being taken for markup.
    QCOMPARE(format, Qt::PlainText);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(ViewDlg, nullptr);
    // With ImgTop failing, this is 40, 41 and then Manual from its third value on. The mode comes
    // last in the order, so it stays manual in every row.
    const Values expected = typed.mid(0, stored) + Manual.mid(stored);
    QCOMPARE(Current(), expected);
    // OK still re-lays out, with what was stored.
    QCOMPARE(gallery.Second(), QPoint(CellX + CellW + ImgX, CellY + ImgY));
}

// A click flips the mode the dialog opened with, so the groups are enabled exactly when both flags
// are equal.
void tst_ViewDlg::groupsFollowMode_data()
{
    QTest::addColumn<bool>("autoMode");
    QTest::addColumn<bool>("click");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("opened in automatic mode") << true << false << false;
    QTest::newRow("opened in manual mode") << false << false << true;
    QTest::newRow("clicked into automatic mode") << false << true << false;
    QTest::newRow("clicked into manual mode") << true << true << true;
}

// Reads the state of the groups inside the open dialog, then presses Tab on the Help button to see
// where the focus goes next.
void tst_ViewDlg::groupsFollowMode()
{
    QFETCH(bool, autoMode);
    QFETCH(bool, click);
    QFETCH(bool, enabled);

    Values values = Manual;
    values[8] = autoMode;
    Apply(values);
    bool ticked = false, cells = false, images = false, boxes = false;
    QString afterHelp;
    WhenModal<TViewDlg>([&](TViewDlg *d) {
        if (click)
            d->Automatic->click();
        ticked = d->Automatic->isChecked();
        cells = d->CellParam->isEnabled();
        images = d->ImgParam->isEnabled();
        // One box from each group is enough: a child of a disabled group counts as disabled too.
        boxes = d->CellLeft->isEnabled() && d->ImgHeight->isEnabled();
        d->HelpBtn->setFocus();
        QTest::keyClick(d->HelpBtn, Qt::Key_Tab);
        // A box's edit takes the focus for it.
        for (QWidget *w = d->focusWidget(); w && afterHelp.isEmpty(); w = w->parentWidget())
            afterHelp = w->objectName();
        d->CancelBtn->click();
    });
    ExecuteViewDlg();
    QCOMPARE(ticked, autoMode != click);
    QCOMPARE(cells, enabled);
    QCOMPARE(images, enabled);
    QCOMPARE(boxes, enabled);
    // Tab skips disabled groups.
    QCOMPARE(afterHelp, enabled ? QStringLiteral("ImgHeight") : QStringLiteral("Automatic"));
    // Compared with the mode at opening, also in the rows where the check box was clicked.
    QCOMPARE(AutoMode, autoMode); // Cancel stored nothing
}

// Opens Help from the dialog, closes it, and checks that the dialog is again the active modal
// window before cancelling.
void tst_ViewDlg::helpReturnsToDialog()
{
    bool helpShown = false, stillOpen = false;
    WhenModal<TViewDlg>([&](TViewDlg *d) {
        WhenModal<THelpDlg>([&](THelpDlg *help) {
            helpShown = true;
            help->accept();
        });
        d->HelpBtn->click();
        // Runs only after Help has closed, because the click on its button returns no sooner.
        stillOpen = d->isVisible() && QApplication::activeModalWidget() == d;
        d->CancelBtn->click();
    });
    // 2 is the dialog's own code for Cancel. Qt's usual value for a rejected dialog is 0.
    QCOMPARE(ExecuteViewDlg(), qint16(2));
    QVERIFY(helpShown);
    QVERIFY(stillOpen);
}

// Supplies main with a QApplication, which widgets need, and runs the private slots, each once per
// row of its data function.
QTEST_MAIN(tst_ViewDlg)
#include "tst_viewdlg.moc"
