// Using the program without a mouse: the focus frame that the arrow keys, Home, End and the
// page keys move over the gallery's pictures, Space, Ctrl+C and Enter on the framed picture, the
// main window's shortcuts wherever the focus is, and the dialogs' accelerators.

#include <QClipboard>
#include <QScrollBar>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "FocusedLoad.h"
#include "Forms.h"
#include "ModalCatcher.h"
#include "Recorder.h"
#include "Sandbox.h"
#include "about/WzAboutD.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "dialogs/Help.h"
#include "platform/gallery/FocusFrame.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// Three cells a row in a gallery 170 wide: slots at 10, 60 and 110, then 160 + 50 passes it.
// The blank cell c takes no slot at the load, so d follows b.
const QStringList Grid = {"a.bmp", "b.bmp", "c.bmp!", "d.bmp", "e.bmp", "f.bmp", "g.bmp", "h.bmp"};
// A damaged first file: its blank cell lies over the top-left corner, in front of none.
const QStringList BlankFirst = {"a.bmp!", "b.bmp", "c.bmp"};
// Pictures 100 high make rows 115 apart: two rows and a bit to a screen of the gallery.
const QStringList Tall = {"a.bmp@20x100", "b.bmp@20x100", "c.bmp@20x100", "d.bmp@20x100",
                          "e.bmp@20x100", "f.bmp@20x100", "g.bmp@20x100", "h.bmp@20x100",
                          "i.bmp@20x100", "j.bmp@20x100", "k.bmp@20x100", "l.bmp@20x100",
                          "m.bmp@20x100", "n.bmp@20x100", "o.bmp@20x100"};

QString CaptionOf(const TControl *picture)
{
    return picture && picture->Label ? picture->Label->Text() : QStringLiteral("<none>");
}

// Sends the keys one after another to the widget, so "Right Right Left" is three clicks. An empty
// string sends none, which is how a row asks for the state straight after the load.
void Press(QWidget *widget, const QString &keys)
{
    static const QHash<QString, Qt::Key> names = {
        {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},  {"Up", Qt::Key_Up},
        {"Down", Qt::Key_Down},   {"Home", Qt::Key_Home},    {"End", Qt::Key_End},
        {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}};
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // An unknown name fails the running test, but the macro returns from this helper only, so
        // the caller still goes on to its own checks.
        QVERIFY2(names.contains(key), qPrintable(key));
        QTest::keyClick(widget, names.value(key));
    }
}

} // namespace

// QtTest runs the private slots in the order declared and calls a slot once for each row of the
// slot with the same name and "_data". Each test builds its own TMainForm, so frame and scroll
// position start afresh. The clipboard, EditorName and AutoMode live outside the form, so the
// tests that depend on their value set them first.
class tst_Keyboard : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the name is in place before a form is made.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void frameMoves_data();
    void frameMoves();
    void homeShowsTheVeryTop();
    void tabFromTheToolBar();
    void frameShowsWithTheFocus_data();
    void frameShowsWithTheFocus();
    void pressPutsTheFrameThere();
    void reloadFramesTheFirstPicture();
    void copyKeys_data();
    void copyKeys();
    void enterCopiesThenStartsTheEditor();
    void shortcutsWhereverTheFocusIs_data();
    void shortcutsWhereverTheFocusIs();
    void accelerators_data();
    void accelerators();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
};

// The letters can be worked out from the rows on screen. Grid lies as a b d, e f g, h, with c left
// out. Tall lies as a b c, d e f, g h i, j k l, m n o. A key that has nowhere to go leaves the
// frame where it is.
void tst_Keyboard::frameMoves_data()
{
    QTest::addColumn<QStringList>("folder");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("framed");

    QTest::newRow("the focus frames the first picture in view") << Grid << ""
                                                                << "a";
    QTest::newRow("Right goes to the next picture") << Grid << "Right"
                                                    << "b";
    QTest::newRow("Right skips the blank cell") << Grid << "Right Right"
                                                << "d";
    QTest::newRow("Left comes back over it") << Grid << "Right Right Left"
                                             << "b";
    QTest::newRow("Left stops at the first") << Grid << "Left"
                                             << "a";
    QTest::newRow("the focus frames no blank cell, even the first one") << BlankFirst << ""
                                                                        << "b";
    QTest::newRow("Home goes to the first picture, past a blank cell") << BlankFirst << "Right Home"
                                                                       << "b";
    QTest::newRow("Down keeps the column") << Grid << "Down"
                                           << "e";
    QTest::newRow("Down from the middle column") << Grid << "Right Down"
                                                 << "f";
    QTest::newRow("Up goes back a row") << Grid << "Down Down Up"
                                        << "e";
    // The frame goes from a over b to d, the third column, then down to g. The last row holds h
    // alone, so the next Down ends there though its column is the first.
    QTest::newRow("Down to a shorter row takes its nearest picture")
        << Grid << "Right Right Down Down"
        << "h";
    QTest::newRow("Down stops at the last row") << Grid << "Down Down Down"
                                                << "h";
    QTest::newRow("End goes to the last") << Grid << "End"
                                          << "h";
    QTest::newRow("Right stops at the last") << Grid << "End Right"
                                             << "h";
    QTest::newRow("Home goes to the first") << Grid << "End Home"
                                            << "a";
    // All of Grid's rows fit one screen, so the page key can't go a full page and stops at the
    // last row, in the same column: a to h.
    QTest::newRow("Page Down within one screen goes to its last row") << Grid << "PgDn"
                                                                      << "h";
    QTest::newRow("Page Up within one screen goes to its first row") << Grid << "End PgUp"
                                                                     << "a";
    // Two whole rows fit a screen, 2 x 115 = 230 high, so the frame goes from a in the first row
    // to g in the third and keeps its column.
    QTest::newRow("Page Down goes as many rows as a screen holds") << Tall << "PgDn"
                                                                   << "g";
    QTest::newRow("Page Down again, scrolled") << Tall << "PgDn PgDn"
                                               << "m";
    // End frames o, third in the fifth row. Two rows up in the same column is i, third in the
    // third row.
    QTest::newRow("Page Up comes back, scrolled") << Tall << "End PgUp"
                                                  << "i";
    QTest::newRow("Down scrolls the next row into view") << Tall << "Down Down Down"
                                                         << "j";
    QTest::newRow("End scrolls to the last") << Tall << "End"
                                             << "o";
    QTest::newRow("Home scrolls back to the top") << Tall << "End Home"
                                                  << "a";
}

// The check in frameMoves is content with a scroll position that has the picture and its caption
// in view. Here the bar has to be at exactly 0, so that the space above the first row shows as
// well.
void tst_Keyboard::homeShowsTheVeryTop()
{
    Sandbox box;
    TMainForm form;
    LoadFocused(form, box, Tall);
    Press(form.Display, QStringLiteral("End Home"));
    QCOMPARE(form.Display->verticalScrollBar()->value(), 0);
}

void tst_Keyboard::frameMoves()
{
    QFETCH(QStringList, folder);
    QFETCH(QString, keys);
    QFETCH(QString, framed);
    // The sandbox is declared before the form and so is destroyed after it: the folder outlives
    // the form that loaded it.
    Sandbox box;
    TMainForm form;
    // The gallery has the focus and its first frame when this returns, as the rows without keys
    // expect.
    LoadFocused(form, box, folder);
    Press(form.Display, keys);
    const TControl *current = form.Display->Current();
    // This comes before the rectangles are read, since a null picture or label fails here and ends
    // the test before it is dereferenced.
    QCOMPARE(CaptionOf(current), framed);
    // The framed picture and its caption are in view.
    const QScrollBar *bar = form.Display->verticalScrollBar();
    // BoundsRect counts from the top of the whole content, not of the screen, so the visible part
    // starts at the bar's value: scrolled by 115, a picture at y 120 is in view and one at y 20 is
    // not.
    const QRect view(0, bar->value(), form.Display->viewport()->width(),
                     form.Display->viewport()->height());
    QVERIFY(view.contains(current->BoundsRect()));
    QVERIFY(view.contains(current->Label->BoundsRect()));
}

void tst_Keyboard::tabFromTheToolBar()
{
    Sandbox box;
    TMainForm form;
    LoadFocused(form, box, Grid);
    // LoadFocused has left the focus in the gallery, so it is moved back to the tool bar first. A
    // single Tab then has to reach the gallery, with the frame on the first picture.
    form.TopPanel->setFocus();
    QTest::keyClick(form.TopPanel, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.Display);
    QCOMPARE(CaptionOf(form.Display->Current()), QStringLiteral("a"));
}

// In the last three rows the highlight is too close to the background to serve as it is. By the
// WCAG formula the ratios are about 1.7, 1.2 and 1.1, against the 3 the test asks for, so the
// frame has to get its contrast some other way.
void tst_Keyboard::frameShowsWithTheFocus_data()
{
    QTest::addColumn<QColor>("highlight"); // invalid: the style's own
    QTest::addColumn<QColor>("background");
    QTest::newRow("the style's colours") << QColor() << QColor();
    QTest::newRow("a pale highlight on white") << QColor(177, 201, 216) << QColor(Qt::white);
    QTest::newRow("a dark highlight on black") << QColor(0, 0, 96) << QColor(Qt::black);
    QTest::newRow("a highlight as grey as the background")
        << QColor(128, 128, 128) << QColor(120, 120, 120);
}

void tst_Keyboard::frameShowsWithTheFocus()
{
    QFETCH(QColor, highlight);
    QFETCH(QColor, background);
    Sandbox box;
    TMainForm form;
    // The colours go in before the load, so the frame is drawn with them from the start. An
    // invalid colour leaves the palette alone.
    if (highlight.isValid()) {
        QPalette palette = form.Display->palette();
        palette.setColor(QPalette::Highlight, highlight);
        palette.setColor(form.Display->viewport()->backgroundRole(), background);
        form.Display->setPalette(palette);
    }
    LoadFocused(form, box, Grid);
    Press(form.Display, QStringLiteral("Right"));
    const QImage focused = form.Display->viewport()->grab().toImage();
    // Between the two grabs only the focus moves, so pixels that differ are put down to the frame.
    // Comparing them with BoundsRect needs an unscrolled gallery and one image pixel to each
    // widget pixel.
    form.TopPanel->setFocus();
    const QImage unfocused = form.Display->viewport()->grab().toImage();
    // What differs is the frame, around the framed picture and nowhere else.
    QRect changed;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) != unfocused.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
        }
    }
    const QRect picture = form.Display->Current()->BoundsRect();
    // Without a frame the rectangle stays empty, and the contrast loop below would run over no
    // pixels and find nothing wrong.
    QVERIFY(!changed.isEmpty());
    QVERIFY(changed.intersects(picture));
    // The frame may reach 3 pixels beyond the picture on each side. As changed is the rectangle
    // around all differing pixels, one stray pixel elsewhere stretches it past this limit and
    // fails the test.
    QVERIFY(picture.adjusted(-3, -3, 3, 3).contains(changed));
    // Seen against the gallery's background at 3 : 1 or more, wherever it is drawn.
    const QWidget *viewport = form.Display->viewport();
    // Read back from the palette because the row with the style's colours brings an invalid one.
    background = viewport->palette().color(viewport->backgroundRole());
    for (int y = changed.top(); y <= changed.bottom(); ++y) {
        for (int x = changed.left(); x <= changed.right(); ++x) {
            // Only frame pixels that lie on bare background are measured. Those over the picture
            // have the picture's colours beneath them, and the 3 : 1 doesn't apply there.
            if (focused.pixel(x, y) != unfocused.pixel(x, y)
                && unfocused.pixelColor(x, y) == background)
                QVERIFY2(ContrastRatio(focused.pixelColor(x, y), background) >= 3.0,
                         qPrintable(focused.pixelColor(x, y).name()));
        }
    }
}

void tst_Keyboard::pressPutsTheFrameThere()
{
    Sandbox box;
    TMainForm form;
    LoadFocused(form, box, Grid);
    // Entries count blank cells too: a, b, c, d, e are 0 to 4, so e is 4 although it is the fourth
    // picture shown. The caption check guards this index.
    const TControl *e = &form.Combos[4]->_Image;
    QCOMPARE(CaptionOf(e), QStringLiteral("e"));
    // The click takes viewport coordinates and BoundsRect gives content ones. They agree here
    // because nothing has scrolled the gallery.
    QTest::mouseClick(form.Display->viewport(), Qt::LeftButton, {}, e->BoundsRect().center());
    QCOMPARE(form.Display->Current(), e);
}

void tst_Keyboard::reloadFramesTheFirstPicture()
{
    Sandbox box;
    TMainForm form;
    LoadFocused(form, box, Grid);
    Press(form.Display, QStringLiteral("End"));
    form.LoadClick();
    // Straight after the load no picture is framed, so the frame doesn't stay on the old h. The
    // new one is chosen only when events are processed, which is why the next line has to come
    // before the caption check.
    QCOMPARE(form.Display->Current(), nullptr);
    QCoreApplication::processEvents();
    QCOMPARE(CaptionOf(form.Display->Current()), QStringLiteral("a"));
}

void tst_Keyboard::copyKeys_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("copies");

    QTest::newRow("Space copies") << QKeySequence(Qt::Key_Space) << true;
    QTest::newRow("Ctrl+C copies") << QKeySequence(Qt::CTRL | Qt::Key_C) << true;
    QTest::newRow("C alone: nothing") << QKeySequence(Qt::Key_C) << false;
    // Ctrl+Ins is the shortcut of CopyMenu, as the shortcut test shows, and must leave both
    // clipboard and status text untouched here.
    QTest::newRow("Ctrl+Ins, File Copy: nothing")
        << QKeySequence(Qt::CTRL | Qt::Key_Insert) << false;
}

void tst_Keyboard::copyKeys()
{
    QFETCH(QKeySequence, key);
    QFETCH(bool, copies);
    Sandbox box;
    TMainForm form;
    LoadFocused(form, box, Grid);
    const QString out = box.PathOf(QStringLiteral("argv"));
    // The recorder takes the editor's place: if it is started it writes its arguments to the file
    // out, so the existence of that file tells whether the editor ran.
    EditorName = WriteRecorder(box.PathOf(QStringLiteral("tools/rec")), out);
    // The clipboard keeps its content from one row to the next, so a known text goes in first. The
    // rows that copy nothing must find it unchanged.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QString status = form.Loading->text();
    // From a over b to d, past the blank c, so the path copied must be that of d.bmp.
    Press(form.Display, QStringLiteral("Right Right"));
    QTest::keySequence(form.Display, key);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             copies ? box.PathOf(QStringLiteral("d.bmp")) : QStringLiteral("before"));
    QCOMPARE(form.Loading->text(), copies ? QStringLiteral("Copied to clipboard") : status);
    // What a click does, no more: the editor is not started.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(out));
}

void tst_Keyboard::enterCopiesThenStartsTheEditor()
{
    Sandbox box;
    TMainForm form;
    LoadFocused(form, box, Grid);
    const QString out = box.PathOf(QStringLiteral("argv"));
    EditorName = WriteRecorder(box.PathOf(QStringLiteral("tools/rec")), out);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Press(form.Display, QStringLiteral("Down"));
    QTest::keyClick(form.Display, Qt::Key_Return);
    // As a double click: the click's copy and notice, then the editor.
    QCOMPARE(QGuiApplication::clipboard()->text(), box.PathOf(QStringLiteral("e.bmp")));
    QCOMPARE(form.Loading->text(), QStringLiteral("Copied to clipboard"));
    // The editor is a separate process and writes its file some time after the key, so the check
    // is repeated until the file is there or the time runs out. The picture's path is the last
    // argument it gets.
    QTRY_VERIFY(QFile::exists(out));
    QCOMPARE(Recorded(out).last(), box.PathOf(QStringLiteral("e.bmp")));
}

void tst_Keyboard::shortcutsWhereverTheFocusIs_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("action");
    // Five keys with the focus in each of two widgets make ten rows. The texts are object names,
    // which the test looks up with findChild.
    for (const char *focus : {"TopPanel", "Display"}) {
        const QString on = QString::fromLatin1(focus) + QLatin1Char(' ');
        QTest::newRow(qPrintable(on + "F3")) << focus << QKeySequence(Qt::Key_F3) << "LoadMenu";
        QTest::newRow(qPrintable(on + "Del"))
            << focus << QKeySequence(Qt::Key_Delete) << "ClearMenu";
        QTest::newRow(qPrintable(on + "Ctrl+Ins"))
            << focus << QKeySequence(Qt::CTRL | Qt::Key_Insert) << "CopyMenu";
        QTest::newRow(qPrintable(on + "F1")) << focus << QKeySequence(Qt::Key_F1) << "HelpMenu2";
        QTest::newRow(qPrintable(on + "Alt+X"))
            << focus << QKeySequence(Qt::ALT | Qt::Key_X) << "ExitMenu";
    }
}

void tst_Keyboard::shortcutsWhereverTheFocusIs()
{
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(QString, action);
    Sandbox box;
    TMainForm form;
    LoadFocused(form, box, Grid);
    // Answers the question for a path with Cancel at once, so a row that comes to ask it doesn't
    // wait for a user.
    form.AskLoadPath = [](QString &, QString &) -> qint16 { return mrCancel; };
    auto *target = form.findChild<QWidget *>(focus);
    target->setFocus();
    // Confirms that the widget really took the focus, otherwise both halves of the table could
    // test the same place.
    QCOMPARE(QApplication::focusWidget(), target);
    QSignalSpy triggered(form.findChild<QAction *>(action), &QAction::triggered);
    // Arranged before the key is sent, because a modal dialog holds up the call that opens it
    // until it is closed.
    if (action == QLatin1String("HelpMenu2"))
        WhenModal<THelpDlg>([](THelpDlg *help) { help->accept(); });
    QTest::keySequence(target, key);
    // Exactly one: a key that two actions claim is ambiguous to Qt, which then triggers neither,
    // and the count would be 0.
    QCOMPARE(triggered.size(), 1);
}

void tst_Keyboard::accelerators_data()
{
    // The form, how it is set up ("manual" clears the viewing dialog's automatic mode), the
    // key, and what it reaches: the window it opens, or the controls that take the focus on
    // the first and the second press.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QStringList>("reached");
    const QKeySequence altH(Qt::ALT | Qt::Key_H);
    QTest::newRow("load: Help") << "TLoadPathDlg"
                                << "" << altH << QStringList{"HelpDlg"};
    QTest::newRow("setup: Help") << "TSetupDlg"
                                 << "" << altH << QStringList{"HelpDlg"};
    QTest::newRow("view, automatic: Help, the only H left") << "TViewDlg"
                                                            << "" << altH << QStringList{"HelpDlg"};
    QTest::newRow("view, manual: Width reaches both boxes in turn")
        << "TViewDlg"
        << "manual" << QKeySequence(Qt::ALT | Qt::Key_W) << QStringList{"CellWidth", "ImgWidth"};
    QTest::newRow("view, manual: Left reaches both boxes in turn")
        << "TViewDlg"
        << "manual" << QKeySequence(Qt::ALT | Qt::Key_L) << QStringList{"CellLeft", "ImgLeft"};
    // Qt clicks a button when its accelerator is unambiguous, but only moves the focus when
    // several controls share the letter. So Alt+H opens the help in automatic mode, while here
    // three presses visit three controls and Help is merely focused.
    QTest::newRow("view, manual: Height reaches Help and both boxes in turn")
        << "TViewDlg"
        << "manual" << altH << QStringList{"HelpBtn", "ImgHeight", "CellHeight"};
    QTest::newRow("about: Contact")
        << "TAboutBox"
        << "" << QKeySequence(Qt::ALT | Qt::Key_C) << QStringList{"ContactForm"};
}

void tst_Keyboard::accelerators()
{
    QFETCH(QString, form);
    QFETCH(QString, setup);
    QFETCH(QKeySequence, key);
    QFETCH(QStringList, reached);
    TMainForm main;
    // Assigned on each row, both ways, and before the dialog is made, so a manual row doesn't
    // carry over into the next one.
    AutoMode = setup != QLatin1String("manual");
    // Declared after main, so it is destroyed first. In the other order a parent would delete the
    // dialog and the pointer would delete it again.
    const std::unique_ptr<QWidget> dialog = MakeForm(form, &main);
    dialog->show();
    // Qt matches shortcuts only in the active window, so keys sent earlier could be lost.
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));

    // A single name stands for a window that opens, more than one for controls that take the
    // focus, one press each.
    if (reached.size() == 1) {
        QString opened;
        WhenModal<QDialog>([&opened](QDialog *modal) {
            opened = modal->objectName();
            modal->reject();
        });
        QTest::keySequence(dialog.get(), key);
        // An accelerator clicks its button through a short animation, so the window may open only
        // after keySequence has returned.
        QTRY_COMPARE(opened, reached.first());
        return;
    }
    QStringList focused;
    for (int press = 0; press < reached.size(); ++press) {
        QTest::keySequence(dialog.get(), key);
        focused << QApplication::focusWidget()->objectName();
    }
    // Sorted on both sides because the order of the visits doesn't matter, only that each control
    // gets its turn. ImgWidth then CellWidth passes, CellWidth twice does not.
    std::sort(focused.begin(), focused.end());
    std::sort(reached.begin(), reached.end());
    QCOMPARE(focused, reached);
}

void tst_Keyboard::enterPressesTheFocusedButton_data()
{
    // The form, the control that has the focus, and what Enter does: the dialog's result, or
    // the window it opens while the dialog stays.
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("load: OK") << "TLoadPathDlg"
                              << "OKBtn"
                              << "accepted";
    QTest::newRow("load: Cancel") << "TLoadPathDlg"
                                  << "CancelBtn"
                                  << "rejected";
    QTest::newRow("load: Help") << "TLoadPathDlg"
                                << "HelpBtn"
                                << "HelpDlg";
    // With the focus on a control that is no button, Enter falls to the dialog's default, OK.
    QTest::newRow("load: no button, OK") << "TLoadPathDlg"
                                         << "FilterComboBox1"
                                         << "accepted";
    QTest::newRow("view: Cancel") << "TViewDlg"
                                  << "CancelBtn"
                                  << "rejected";
    QTest::newRow("setup: Cancel") << "TSetupDlg"
                                   << "CancelBtn"
                                   << "rejected";
}

void tst_Keyboard::enterPressesTheFocusedButton()
{
    QFETCH(QString, form);
    QFETCH(QString, focus);
    QFETCH(QString, outcome);
    TMainForm main;
    const std::unique_ptr<QWidget> window = MakeForm(form, &main);
    auto *dialog = qobject_cast<QDialog *>(window.get());
    QVERIFY(dialog);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *focused = dialog->findChild<QWidget *>(focus);
    QVERIFY(focused);
    // The focus arrives as if by the Tab key, the way a user without a mouse gets to the control.
    focused->setFocus(Qt::TabFocusReason);
    QString opened;
    // Set up only where a window is expected, and before Enter, since the help holds up the key
    // click until it is closed.
    if (outcome == QLatin1String("HelpDlg")) {
        WhenModal<QDialog>([&opened](QDialog *modal) {
            opened = modal->objectName();
            modal->reject();
        });
    }
    QTest::keyClick(focused, Qt::Key_Return);
    if (outcome == QLatin1String("HelpDlg")) {
        QTRY_COMPARE(opened, outcome);
        // Closing the help must not close the dialog it was opened from.
        QVERIFY(dialog->isVisible());
        return;
    }
    // Checked before the result, because a QDialog that was never closed also reports 0, which is
    // Rejected: "rejected" would pass with the dialog still open.
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result() == QDialog::Accepted ? "accepted" : "rejected", outcome);
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
