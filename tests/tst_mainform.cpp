// The main window: its commands, its smallest size, the status panel during a re-layout,
// and the cells it makes and clears.

#include <QClipboard>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

#include "Driver.h"
#include "PaintRecorder.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"

namespace {
// One expected row of the File menu. A row with empty text stands for a separator.
struct MenuEntry {
    QString name, text, shortcut;
};
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the function of the same name, which then runs once per row. Each function builds its
// own TMainForm on the stack, so no window carries over to the next.
class tst_MainForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once, ahead of the test functions, so the application name is in
    // place before the first form is built.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void startsEmpty();
    void menuBar();
    void fileMenu();
    void toolButton_data();
    void toolButton();
    void toolBar();
    void statusPanelCoversTheToolBar();
    void statusPanelShowsWhole_data();
    void statusPanelShowsWhole();
    void smallestSize();
    void relayoutShowsAdjusting();
    void captions_data();
    void captions();
    void brokenPictureGivesBlankCell();
    void clear();
    void copyDoesNothing();
    void exitCloses();
};

void tst_MainForm::startsEmpty()
{
    TMainForm form;
    form.show();
    // MainForm is a global pointer, not a member, and must refer to the form that was just built.
    QCOMPARE(MainForm, &form);
    QCOMPARE(form.windowTitle(), QStringLiteral("Vistaro"));
    QCOMPARE(form.objectName(), QStringLiteral("MainForm"));
    QVERIFY(form.Loading->text().isEmpty());
    QVERIFY(form.Combos.isEmpty());
    QVERIFY(!form.Timer1->isActive());
    QCOMPARE(form.Timer1->interval(), 1000);
    // AutoMode, XPos and YPos are globals too, so they outlive a form. These checks run in the
    // first test function, before any pictures are loaded.
    QVERIFY(AutoMode);
    QCOMPARE(XPos, 10);
    QCOMPARE(YPos, 10);
    QCOMPARE(form.Display->width(), 472);
    // Only the sum is fixed: the tool bar and the gallery may share the 288 pixels differently
    // without failing here.
    QCOMPARE(form.TopPanel->height() + form.Display->height(), 288);
    QCOMPARE(form.Display->toolTip(),
             QStringLiteral("Single Click to Copy to Clipboard, Double to Edit"));
    QCOMPARE(form.Display->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(form.Display->verticalScrollBar()->singleStep(), 16);
}

void tst_MainForm::menuBar()
{
    TMainForm form;
    QStringList bar;
    for (const QAction *action : form.MainMenu1->actions())
        bar << action->text();
    QCOMPARE(bar, (QStringList{"&File", "&View", "&Setup", "&Help"}));
    // View and Setup are commands on the bar itself, with no drop-down.
    QVERIFY(!form.ViewMenu->menu());
    QVERIFY(!form.SetupMenu->menu());

    QStringList help;
    for (const QAction *action : form.HelpMenu->actions())
        help << action->objectName() + "=" + action->text() + "=" + action->shortcut().toString();
    // Each action is folded into name=text=shortcut, so one comparison covers order, wording and
    // keys. About has no shortcut and therefore ends in a bare equals sign.
    QCOMPARE(help, (QStringList{"HelpMenu2=&Help=F1", "About1=&About="}));
}

void tst_MainForm::fileMenu()
{
    TMainForm form;
    const QList<MenuEntry> expected{{"LoadMenu", "&Load", "F3"},
                                    {"ClearMenu", "Clea&r", "Del"},
                                    {"N2", "", ""},
                                    {"CopyMenu", "&Copy", "Ctrl+Ins"},
                                    {"N1", "", ""},
                                    {"ExitMenu", "E&xit", "Alt+X"}};
    const QList<QAction *> actions = form.FileMenu->actions();
    // A failed QCOMPARE leaves the function, so the loop below can't index past the end of the
    // shorter list.
    QCOMPARE(actions.size(), expected.size());
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->objectName(), expected[i].name);
        QCOMPARE(actions[i]->isSeparator(), expected[i].text.isEmpty());
        QCOMPARE(actions[i]->text(), expected[i].text);
        // toString() gives the portable spelling by default, so the expected keys don't depend on
        // the user's language.
        QCOMPARE(actions[i]->shortcut().toString(), expected[i].shortcut);
    }
}

void tst_MainForm::toolButton_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    // The button's position counted from the left edge, starting at 0.
    QTest::addColumn<int>("slot");
    QTest::newRow("load") << "LoadSpdBtn"
                          << "Load Images" << 0;
    QTest::newRow("clear") << "ClearSpdBtn"
                           << "Clear View Frame" << 1;
    QTest::newRow("view") << "ViewSpdBtn"
                          << "View Options" << 2;
    QTest::newRow("setup") << "SetupSpdBtn"
                           << "Setup Vistaro" << 3;
}

void tst_MainForm::toolButton()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    QFETCH(int, slot);
    TMainForm form;
    auto *button = form.findChild<QToolButton *>(name);
    // findChild returns null when no tool button has this name, so the test must stop here before
    // using the pointer.
    QVERIFY(button);
    QCOMPARE(button->toolTip(), tip);
    // Buttons are 25 wide but only 24 apart, so neighbours share one pixel column. Slot 3 starts
    // at x 72 and covers 72 to 96.
    QCOMPARE(button->geometry(), QRect(24 * slot, 0, 25, 25));
    QVERIFY(!button->icon().pixmap(16, 16, QIcon::Normal).isNull());
    // Comparing as QImage compares the pixels: a disabled button has to look different from an
    // enabled one.
    QVERIFY(button->icon().pixmap(16, 16, QIcon::Normal).toImage()
            != button->icon().pixmap(16, 16, QIcon::Disabled).toImage());
}

void tst_MainForm::toolBar()
{
    TMainForm form;
    form.show();
    QCOMPARE(form.Loading->geometry(), QRect(304, 1, 167, 23));
    // The status panel keeps to the right edge when the window grows.
    SizeDisplayTo(form, 600);
    // QRect::right() is left + width - 1, here 304 + 167 - 1 = 470 at the start. Taking 2 from the
    // panel's width therefore leaves one free column at the right edge.
    QCOMPARE(form.Loading->geometry().right(), form.TopPanel->width() - 2);
}

void tst_MainForm::statusPanelCoversTheToolBar()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // At this width the status panel's right() would be 198 and its left edge 198 - 166 = 32,
    // which reaches over the setup button at 72 to 96.
    form.resize(200, form.height());
    // A resize can take effect later through the event loop, so the check is retried instead of
    // made once.
    QTRY_VERIFY(form.Loading->geometry().intersects(form.SetupSpdBtn->geometry()));
    // Inside its bevel the empty panel shows its own background, not the buttons beneath.
    const QImage shown = form.TopPanel->grab().toImage();
    // Two pixels come off every side to skip the bevel, which leaves 163 by 19 of the 167 by 23
    // panel.
    const QRect inside = form.Loading->geometry().adjusted(2, 2, -2, -2);
    const QColor background = form.Loading->palette().color(form.Loading->backgroundRole());
    int through = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Each differing pixel adds 1, so a failure reports how many show through.
        for (int x = inside.left(); x <= inside.right(); ++x)
            through += shown.pixelColor(x, y) != background;
    }
    QCOMPARE(through, 0);
}

void tst_MainForm::statusPanelShowsWhole_data()
{
    QTest::addColumn<QString>("text");

    // The leading blank belongs to the text and takes up room as well.
    QTest::newRow("a count of five digits, bitmaps") << " 99999 [.bmp] Loaded";
    QTest::newRow("a count of five digits, icons") << " 99999 [.ico] Loaded";
    QTest::newRow("re-laying out") << " Adjusting Position";
    QTest::newRow("the notice") << "Copied to clipboard";
}

void tst_MainForm::statusPanelShowsWhole()
{
    QFETCH(QString, text);
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Loading->setText(text);
    // The panel must not grow to fit its text, or the measurement below would prove nothing.
    QCOMPARE(form.Loading->width(), 167);
    // A label with a frame starts its text half an "x" inside it.
    const QFontMetrics metrics(form.Loading->font());
    // A negative indent() means QLabel works it out itself, so the same rule is repeated here.
    // With an "x" 7 pixels wide it gives 3, by whole-number division.
    const int indent = form.Loading->indent() >= 0 ? form.Loading->indent()
                       : form.Loading->frameWidth() > 0
                           ? metrics.horizontalAdvance(QLatin1Char('x')) / 2
                           : 0;
    // contentsRect() already leaves out the frame. The margin applies on both sides, but the
    // indent only on the side where the text starts.
    const int room = form.Loading->contentsRect().width() - 2 * form.Loading->margin() - indent;
    QVERIFY2(metrics.horizontalAdvance(text) <= room,
             qPrintable(QStringLiteral("%1 needs %2 pixels of %3 in %4")
                            .arg(text)
                            .arg(metrics.horizontalAdvance(text))
                            .arg(room)
                            .arg(QFontInfo(form.Loading->font()).family())));
}

void tst_MainForm::smallestSize()
{
    TMainForm form;
    form.show();
    form.resize(120, 90);
    // frameGeometry() includes the title bar and borders, so 200 by 200 is the outer size and the
    // client area may be smaller.
    QTRY_COMPARE(form.frameGeometry().size(), QSize(200, 200));
    // The gallery was laid out for the width it has now.
    QTRY_COMPARE(form.Display->width(), form.width());
}

void tst_MainForm::relayoutShowsAdjusting()
{
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Loading->setText(QStringLiteral(" 3 [.bmp] Loaded"));
    PaintRecorder recorder(form.Loading);
    form.Relayout();
    // No event loop is run here between the call and this check, so the notice has to be painted
    // during Relayout itself, and exactly once. Afterwards the earlier text must be back.
    QCOMPARE(recorder.Painted, QStringList{" Adjusting Position"});
    QCOMPARE(form.Loading->text(), QStringLiteral(" 3 [.bmp] Loaded"));
}

void tst_MainForm::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown"); // the text as the label draws it

    QTest::newRow("upper case kept") << "ARCADE.BMP"
                                     << "ARCADE"
                                     << "ARCADE";
    QTest::newRow("one letter") << "a.ico"
                                << "a"
                                << "a";
    QTest::newRow("ampersand marks an accelerator") << "R&D.bmp"
                                                    << "R&D"
                                                    << "RD";
    QTest::newRow("double ampersand shows one") << "R&&D.bmp"
                                                << "R&&D"
                                                << "R&D";
    // Only the part from the last dot on is dropped, so the dot inside the name stays in the
    // caption.
    QTest::newRow("blanks and dots") << "my.holiday pic.bmp"
                                     << "my.holiday pic"
                                     << "my.holiday pic";
    QTest::newRow("pairs a kerned font would close") << "AVAV To Wa.bmp"
                                                     << "AVAV To Wa"
                                                     << "AVAV To Wa";
    QTest::newRow("letters beyond Latin-1") << "Ωμέγα ё.bmp"
                                            << "Ωμέγα ё"
                                            << "Ωμέγα ё";
    QTest::newRow("a tab") << "a\tb.bmp"
                           << "a\tb"
                           << "a\tb";
}

void tst_MainForm::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shown);

    // Declared before the form, so it is destroyed after it and outlasts the window that loaded
    // its pictures.
    Sandbox sandbox;
    TMainForm form;
    sandbox.Picture(name, {16, 16}, Qt::red, name.endsWith("ico") ? "ICO" : "BMP");
    LoadNamed(form, {name});
    const TLabel &label = form.Combos.first()->_Label;
    QCOMPARE(label.Caption(), caption);
    QCOMPARE(label.Font().family(), QStringLiteral("MSSansSerif"));
    // 8 points at the design's 120 pixels per inch.
    QCOMPARE(label.Font().pixelSize(), 13);
    QVERIFY(!label.Font().bold() && !label.Font().italic() && !label.Font().underline());
    // The width follows the drawn text, not the caption: "R&D" is as wide as "RD", because the
    // ampersand isn't drawn.
    QCOMPARE(label.Width(), QFontMetrics(label.Font()).horizontalAdvance(shown));
}

void tst_MainForm::brokenPictureGivesBlankCell()
{
    Sandbox sandbox;
    TMainForm form;
    form.show();
    for (const QString name : {"good.bmp", "broken.bmp", "next.bmp"})
        sandbox.Picture(name, name == QLatin1String("broken.bmp") ? QSize() : QSize(32, 32));
    LoadNamed(form, {"good.bmp", "broken.bmp", "next.bmp"});
    // A file that can't be read still gets a cell, so the positions in Combos keep matching the
    // list of names.
    QCOMPARE(form.Combos.size(), 3);
    const TCombo &blank = *form.Combos[1];
    QVERIFY(blank._Image.Empty());
    QVERIFY(!blank._Image.OnClick && !blank._Image.OnDblClick);
    QCOMPARE(blank._Image.BoundsRect(), QRect(0, 0, 105, 105));
    QVERIFY(blank._Label.Caption().isEmpty());
    QCOMPARE(blank._Label.BoundsRect().topLeft(), QPoint(0, 0));
    // The next cell takes the slot the broken one would have had.
    QCOMPARE(form.Combos[2]->_Image.BoundsRect().topLeft(), QPoint(60, 25));

    // The blank cell lies in front of the first picture but lets its clicks through.
    const QPoint overFirst = form.Combos[0]->_Image.BoundsRect().center();
    // The cast gives both arguments the type TControl *, which QCOMPARE needs to compare them.
    QCOMPARE(form.Display->ControlAt(overFirst), static_cast<TControl *>(&form.Combos[0]->_Image));
    // This point is inside the blank cell's 105 by 105 area, yet the blank cell must not be
    // reported there.
    QCOMPARE(form.Display->ControlAt(QPoint(100, 100)), nullptr);
}

void tst_MainForm::clear()
{
    Sandbox sandbox;
    TMainForm form;
    for (const QString name : {"a.bmp", "b.bmp"})
        sandbox.Picture(name, {20, 20});
    LoadNamed(form, {"a.bmp", "b.bmp"});
    form.Loading->setText(QStringLiteral(" 2 [.bmp] Loaded"));
    // Taken after loading, since placing pictures may move the cursor away from its starting
    // value.
    const int xBefore = XPos;
    form.ClearSpdBtn->click();
    QVERIFY(form.Combos.isEmpty());
    // A cell is known in two places, the form's Combos and the display's controls, and clearing
    // must empty both.
    QVERIFY(form.Display->Controls().empty());
    QVERIFY(form.Loading->text().isEmpty());
    QCOMPARE(XPos, xBefore); // the cursor is not touched

    form.ClearMenu->trigger(); // an empty gallery only blanks the text
    QVERIFY(form.Loading->text().isEmpty());
}

void tst_MainForm::copyDoesNothing()
{
    TMainForm form;
    // A known text is put on the clipboard first, so an unwanted copy would show as a change. This
    // replaces whatever the clipboard held.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    form.Loading->setText(QStringLiteral(" status"));
    form.CopyMenu->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(form.Loading->text(), QStringLiteral(" status"));
}

void tst_MainForm::exitCloses()
{
    TMainForm form;
    form.show();
    form.ExitMenu->trigger();
    // The form lives on the stack, so closing may hide it but must not delete it.
    QVERIFY(!form.isVisible());
}

// Supplies main() with a QApplication, as widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_MainForm)
#include "tst_mainform.moc"
