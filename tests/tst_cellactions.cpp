// What a click and a double click on a picture do: the path on the clipboard, the one-second
// notice in the status panel, and the editor started with the path.

#include <algorithm>

#include <QClipboard>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "ModalCatcher.h"
#include "PaintRecorder.h"
#include "Recorder.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "platform/files/ProgramStart.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"

namespace {
// Puts a TMainForm over pictures in a sandbox folder and checks what a gesture on a cell leaves
// behind: clipboard, status panel, Timer1, and the arguments that a recorder program, set as the
// editor, writes to a file. Most tests fill the form through MakeCells, then either call an
// image's OnClick and OnDblClick directly or send mouse events, which also tests which control is
// hit. Notice and Loaded are the two panel texts that show whether a click took effect. EditorName
// and the layout settings are shared with the program, so a test sets them before the step that
// reads them.
const QString Notice = QStringLiteral("Copied to clipboard");
const QString Loaded = QStringLiteral(" 2 [.bmp] Loaded");

// A shown main window with cells for the pictures named, made as a load makes them.
void MakeCells(TMainForm &form, const Sandbox &box, const QStringList &names)
{
    // Mouse events and the immediate paint that notice() expects both need a window already on
    // screen.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Set by hand because no LoadClick runs here; a click later joins LoadDir with the cell's
    // name.
    form.LoadDir = box.Path();
    form.LoadExt = QStringLiteral(".bmp");
    // An invalid QSize makes the file whose cell stays blank; the other names get a picture of 40
    // by 40.
    for (const QString &name : names)
        box.Picture(name, name.startsWith(QLatin1String("broken")) ? QSize() : QSize(40, 40));
    LoadNamed(form, names);
    // Comes last, to replace whatever the load wrote. The text is fixed: it says 2 even when a
    // test makes one cell or three.
    form.Loading->setText(Loaded);
}

// A point of the first cell's picture, in the given widget's coordinates.
QPoint OverFirstPicture(const TMainForm &form, const QWidget *in)
{
    // Needs at least one cell. The point is taken as a viewport position with no scroll offset
    // added, and the widget passed in must be the viewport itself or one of its ancestors, as
    // mapTo demands.
    const QPoint content = form.Combos.first()->_Image.BoundsRect().center();
    return form.Display->viewport()->mapTo(in, content);
}
} // namespace

class tst_CellActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    // Runs before each test and each data row. A clipboard that still holds "before" proves that
    // the gesture copied nothing, and no row can pass on the text copied by an earlier one.
    void init() { QGuiApplication::clipboard()->setText(QStringLiteral("before")); }
    void clipboardText_data();
    void clipboardText();
    void notice_data();
    void notice();
    void noticeEndsWithTheTimer();
    void mouse_data();
    void mouse();
    void captionTakesTheClick();
    void doubleClickCopiesThenStartsEditor();
    void nameThatIsNotUtf8_data();
    void nameThatIsNotUtf8();
    void failedStartShowsError_data();
    void failedStartShowsError();
};

void tst_CellActions::clipboardText_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder and name") << "/pics"
                                     << "car.bmp"
                                     << "/pics/car.bmp";
    // The join must not double the slash: "/" already ends in one and gives "/car.bmp", while
    // "/pics" gets one added.
    QTest::newRow("root folder") << "/"
                                 << "car.bmp"
                                 << "/car.bmp";
    QTest::newRow("the name as found, case kept") << "/My Pics"
                                                  << "My Car.BMP"
                                                  << "/My Pics/My Car.BMP";
    QTest::newRow("hidden name") << "/pics"
                                 << ".car.bmp"
                                 << "/pics/.car.bmp";
    QTest::newRow("non-ASCII letters") << "/Bilder"
                                       << "Größe.bmp"
                                       << "/Bilder/Größe.bmp";
}

// Loads the picture from the sandbox, then checks the copied path against a folder of the row's
// choosing, which need not exist.
void tst_CellActions::clipboardText()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    Sandbox box;
    TMainForm form;
    MakeCells(form, box, {name});
    // Changed only after the load, since the file lies in the sandbox; the click must use the
    // value LoadDir has at that moment.
    form.LoadDir = folder;
    TImage *image = &form.Combos.first()->_Image;
    image->OnClick(image);
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    // Only some platforms, such as X11, have a selection besides the clipboard; there a
    // middle-click paste must give the same path.
    if (QGuiApplication::clipboard()->supportsSelection())
        QCOMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), expected);
}

// Each row is a script for notice(). The lists texts and running are read with the index of steps,
// so all three need the same length: "110" for click, click, tick means that the timer runs after
// both clicks and has stopped after the tick.
void tst_CellActions::notice_data()
{
    // Steps: "click", "tick" (the timer's), or a text the rest of the program sets.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("texts"); // the panel after each step
    QTest::addColumn<QString>("running");   // the timer after each step, 1 = running

    QTest::newRow("the tick puts the text back")
        << QStringList{"click", "tick"} << QStringList{Notice, Loaded} << "10";
    // The second click finds the notice itself on the panel. Were that saved as the text to
    // restore, the tick would put the notice back and it would never go.
    QTest::newRow("a second click keeps the text from before the first")
        << QStringList{"click", "click", "tick"} << QStringList{Notice, Notice, Loaded} << "110";
    QTest::newRow("a click after the tick saves the text afresh")
        << QStringList{"click", "tick", " 5 [.bmp] Loaded", "click", "tick"}
        << QStringList{Notice, Loaded, " 5 [.bmp] Loaded", Notice, " 5 [.bmp] Loaded"} << "10010";
    // At the tick the panel no longer shows the notice, so nothing is restored, but the timer
    // still stops.
    QTest::newRow("the tick leaves alone a text set during the notice")
        << QStringList{"click", " Loading a.bmp", "tick"}
        << QStringList{Notice, " Loading a.bmp", " Loading a.bmp"} << "110";
    // The timer runs on while the text changes. The second click then saves " 1 [.bmp] Loaded"
    // over the older " 2 [.bmp] Loaded", and the tick brings back the newer one.
    QTest::newRow("a click after a text set during the notice saves that text")
        << QStringList{"click", " 1 [.bmp] Loaded", "click", "tick"}
        << QStringList{Notice, " 1 [.bmp] Loaded", Notice, " 1 [.bmp] Loaded"} << "1110";
    // An empty saved text is a value to restore, not a sign that nothing was saved.
    QTest::newRow("an empty status comes back empty")
        << QStringList{"", "click", "tick"} << QStringList{"", Notice, ""} << "010";
}

// Plays a row's steps and compares panel and timer after each one. Calling Timer1Timer directly
// puts the tick at a chosen step instead of a second later.
void tst_CellActions::notice()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, texts);
    QFETCH(QString, running);
    Sandbox box;
    TMainForm form;
    MakeCells(form, box, {"a.bmp", "b.bmp"});
    TImage *image = &form.Combos.last()->_Image;
    QVERIFY(!form.Timer1->isActive());

    for (int i = 0; i < steps.size(); ++i) {
        // A new recorder for each step, so that it holds that step's paints alone; the comparison
        // below also rules out a second paint.
        PaintRecorder painted(form.Loading);
        if (steps[i] == "click") {
            image->OnClick(image);
            // Shown at once, before the program returns to its loop.
            QCOMPARE(painted.Painted, QStringList{Notice});
        } else if (steps[i] == "tick") {
            form.Timer1Timer();
        } else {
            form.Loading->setText(steps[i]);
        }
        QCOMPARE(form.Loading->text(), texts[i]);
        QCOMPARE(form.Timer1->isActive(), running[i] == QLatin1Char('1'));
    }
}

// Unlike notice(), lets the real timer fire, which proves that it is connected and stops after one
// tick.
void tst_CellActions::noticeEndsWithTheTimer()
{
    Sandbox box;
    TMainForm form;
    MakeCells(form, box, {"a.bmp"});
    TImage *image = &form.Combos.first()->_Image;
    image->OnClick(image);
    QCOMPARE(form.Timer1->interval(), 1000);
    // The wait runs the event loop, without which no timer fires. The 10 seconds are only a limit
    // for slow machines; it ends as soon as the text is back.
    QTRY_COMPARE_WITH_TIMEOUT(form.Loading->text(), Loaded, 10000);
    // One tick for each click.
    QVERIFY(!form.Timer1->isActive());
}

void tst_CellActions::mouse_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("copies");
    QTest::newRow("press and release on the picture") << "click" << true;
    // The press alone must not copy: the click counts only if the button is released over the
    // picture too.
    QTest::newRow("release outside the picture") << "drag out" << false;
    QTest::newRow("click beside the picture") << "beside" << false;
    QTest::newRow("click on a blank cell") << "blank" << false;
}

void tst_CellActions::mouse()
{
    QFETCH(QString, gesture);
    QFETCH(bool, copies);
    Sandbox box;
    TMainForm form;
    // The broken file's blank cell stays at the gallery's top left, clear of the pictures.
    MakeCells(form, box, {"a.bmp", "broken.bmp", "b.bmp"});
    QWidget *viewport = form.Display->viewport();
    const QPoint over = OverFirstPicture(form, viewport);
    // Measured from the last cell, so that no further picture can lie under the point.
    const QPoint beside = form.Combos.last()->_Image.BoundsRect().bottomRight() + QPoint(30, 30);
    const QPoint blank(4, 4);
    // Makes sure the "blank" row really clicks where there is no control.
    QVERIFY(!form.Display->ControlAt(blank));

    if (gesture == "click") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, over);
    } else if (gesture == "drag out") {
        QTest::mousePress(viewport, Qt::LeftButton, {}, over);
        QTest::mouseMove(viewport, beside);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, beside);
    } else {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, gesture == "beside" ? beside : blank);
    }
    // Clipboard, notice and timer change together or not at all.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             copies ? box.PathOf("a.bmp") : QStringLiteral("before"));
    QCOMPARE(form.Loading->text(), copies ? Notice : Loaded);
    QCOMPARE(form.Timer1->isActive(), copies);
}

// Clicks where one cell's caption covers another cell's picture. Neither the copy nor the editor
// may follow, so the caption must keep the click from the picture beneath.
void tst_CellActions::captionTakesTheClick()
{
    Sandbox box;
    TMainForm form;
    // Manual mode, one cell a row and rows 20 apart: b's caption lies over a's picture.
    AutoMode = false;
    // Pictures 40 high in rows of 20 reach into the next row, which brings about the overlap. The
    // sizes must be set before MakeCells lays out the cells.
    CellW = 400;
    CellH = 20;
    MakeCells(form, box, {"a.bmp", "b.bmp"});
    const QRect caption = form.Combos[1]->_Label.BoundsRect();
    // Without these two checks a change in the layout could move the point off a's picture, or
    // onto b's, and the test would no longer show what it claims.
    QVERIFY(form.Combos[0]->_Image.BoundsRect().contains(caption.center()));
    QVERIFY(!form.Combos[1]->_Image.BoundsRect().contains(caption.center()));
    const QString out = box.PathOf(QStringLiteral("argv"));
    // Were the editor started by mistake, the recorder would leave its file at out.
    EditorName = WriteRecorder(box.PathOf(QStringLiteral("tools/rec")), out);

    QTest::mouseClick(form.Display->viewport(), Qt::LeftButton, {}, caption.center());
    QTest::mouseDClick(form.Display->viewport(), Qt::LeftButton, {}, caption.center());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(form.Loading->text(), Loaded);
    // There is no event to wait for when nothing should happen, so a wrongly started program gets
    // a fixed time to write its file.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(out));
}

void tst_CellActions::doubleClickCopiesThenStartsEditor()
{
    Sandbox box;
    TMainForm form;
    MakeCells(form, box, {"my car.bmp"});
    const QString out = box.PathOf(QStringLiteral("argv"));
    // The folder "my tools" holds a space; quoting keeps the program's path in one piece, so that
    // "-n" alone is split off as an argument.
    EditorName = QuotedProgramPath(WriteRecorder(box.PathOf(QStringLiteral("my tools/ed")), out))
                 + QStringLiteral(" -n");

    // Through the window, as the system delivers it: press, release, press, release.
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, OverFirstPicture(form, &form));
    QCOMPARE(QGuiApplication::clipboard()->text(), box.PathOf("my car.bmp"));
    QCOMPARE(form.Loading->text(), Notice);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
    // The record begins with the pictures' folder, then come the command's own option and the
    // picture's path, a single argument in spite of its space.
    QCOMPARE(Recorded(out), (QStringList{box.Path(), "-n", box.PathOf("my car.bmp")}));
}

void tst_CellActions::nameThatIsNotUtf8_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("url"); // the file's, after the folder's; empty: none

    const auto row = [](const char *what, const QByteArray &name, const QString &shown,
                        const QByteArray &url) { QTest::newRow(what) << name << shown << url; };
    // The lone byte E9 is not valid UTF-8 and decodes to U+FFFD, so the text no longer leads to
    // the file; the URL keeps the byte as %E9.
    row("Latin-1", "caf\xe9.bmp", QStringLiteral("caf\uFFFD.bmp"), "/caf%E9.bmp");
    row("bytes that are never UTF-8", "\xff\xfe.bmp", QStringLiteral("\uFFFD\uFFFD.bmp"),
        "/%FF%FE.bmp");
    // The text names it: nothing more goes along.
    row("the UTF-8 name that Latin-1 shows as", QStringLiteral("caf\uFFFD.bmp").toUtf8(),
        QStringLiteral("caf\uFFFD.bmp"), "");
}

// The clipboard gets the path as text, decoded, and with it the file's URL, which holds its
// bytes; the editor gets the bytes themselves.
void tst_CellActions::nameThatIsNotUtf8()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    QFETCH(QByteArray, url);
    Sandbox box;
    const RawPictures pictures(box, NamesNotUtf8());
    TMainForm form;
    // Must come before LoadClick, which needs the answer. A real load finds the names on disk with
    // their bytes, which the QString names given to MakeCells could not carry.
    AnswerOk(form, box.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    const QString out = box.PathOf(QStringLiteral("argv"));
    EditorName = WriteRecorder(box.PathOf(QStringLiteral("tools/ed")), out);
    const auto cell = std::find_if(form.Combos.cbegin(), form.Combos.cend(),
                                   [&name](const TCombo *c) { return c->RawName() == name; });
    QVERIFY(cell != form.Combos.cend());
    TImage *image = &(*cell)->_Image;

    // As a double click's press, release, press: the click first.
    image->OnClick(image);
    image->OnDblClick(image);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 20000);
    const QByteArray folder = QFile::encodeName(box.Path());
    // Compared as bytes: once decoded, a wrong byte and the right one could both read as U+FFFD.
    QCOMPARE(RecordedBytes(out).last(), folder + '/' + name);
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !QGuiApplication::clipboard()->supportsSelection())
            continue;
        const QMimeData *data = QGuiApplication::clipboard()->mimeData(mode);
        QVERIFY(data);
        QCOMPARE(data->text(), box.Path() + '/' + shown);
        // Slashes stay as they are and the row's part is already encoded, hence fromEncoded, which
        // does not encode the percent signs again.
        const QList<QUrl> expected{
            QUrl::fromEncoded("file://" + folder.toPercentEncoding("/") + url)};
        QCOMPARE(data->urls(), url.isEmpty() ? QList<QUrl>() : expected);
    }
}

// The message repeats the command as typed, options included. An empty command gives the same
// number as a program not found and leaves nothing after "of ".
void tst_CellActions::failedStartShowsError_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("shown");
    QTest::newRow("editor not found") << "no-such-editor-vistaro -n"
                                      << "Error 2\nin execution of no-such-editor-vistaro -n";
    QTest::newRow("folder not found") << "/no/such/folder/ed"
                                      << "Error 3\nin execution of /no/such/folder/ed";
    QTest::newRow("empty command") << ""
                                   << "Error 2\nin execution of ";
}

void tst_CellActions::failedStartShowsError()
{
    QFETCH(QString, editor);
    QFETCH(QString, shown);
    Sandbox box;
    TMainForm form;
    MakeCells(form, box, {"a.bmp"});
    EditorName = editor;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    // Set up before the double click, because the message box holds up OnDblClick until it is
    // closed. The values are copied out here, while the box surely exists.
    WhenModal<QMessageBox>([&](QMessageBox *message) {
        title = message->windowTitle();
        text = message->text();
        icon = message->icon();
        for (QAbstractButton *button : message->buttons())
            buttons << button->text();
        // Closes the box; without it the handler would not return and the test would hang.
        message->button(QMessageBox::Ok)->click();
    });
    TImage *image = &form.Combos.first()->_Image;
    image->OnDblClick(image);
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(text, shown);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons.size(), 1);
    // Nothing else changes.
    QCOMPARE(form.Loading->text(), Loaded);
    QCOMPARE(EditorName, editor);
}

QTEST_MAIN(tst_CellActions)
#include "tst_cellactions.moc"
