// What a screen reader hears as the focus frame moves over the gallery: one focus event for
// each picture framed, naming that picture. Run on a real display with the accessibility bus,
// where Qt's bridge to screen readers is active.

#include <QAccessible>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// The names of the children that focus events were sent for, and the texts of the notices
// that came into view.
QStringList Heard;
QStringList Notices;
void Listen(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::ObjectShow) {
        if (QAccessibleInterface *shown = event->accessibleInterface();
            shown && shown->role() == QAccessible::Notification)
            Notices << shown->text(QAccessible::Name);
        return;
    }
    if (event->type() != QAccessible::Focus || event->child() < 0)
        return;
    if (QAccessibleInterface *focused = event->accessibleInterface())
        Heard << focused->text(QAccessible::Name);
}

} // namespace

class tst_ScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void focusFrameIsHeard();
    void statusIsHeardOnce_data();
    void statusIsHeardOnce();
};

void tst_ScreenReader::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vistaro"));
    QAccessible::installUpdateHandler(Listen);
    // The bridge comes up once it has found the accessibility bus.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 20000);
}

void tst_ScreenReader::focusFrameIsHeard()
{
    Sandbox box;
    MakeEntries(box, {"a.bmp", "b.bmp!", "c.bmp", "d.bmp"});
    TMainForm form;
    AnswerOk(form, box.Path(), QStringLiteral(".bmp"));
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.LoadClick();
    Heard.clear();
    form.TopPanel->setFocus();
    QTest::keyClick(form.TopPanel, Qt::Key_Tab);
    // Told once control returns to the event loop, after the gallery's own focus.
    QTRY_COMPARE(Heard, QStringList{"a"});
    QTest::keyClick(form.Display, Qt::Key_Right);
    QTest::keyClick(form.Display, Qt::Key_End);
    QTest::keyClick(form.Display, Qt::Key_Left);
    QCOMPARE(Heard, (QStringList{"a", "c", "d", "c"}));
}

void tst_ScreenReader::statusIsHeardOnce_data()
{
    // What is done after a load of three pictures, each step in a turn of the event loop of
    // its own: "again" sets the panel's text once more, "hide" and "show" the panel, "click"
    // the first picture, "tick" the notice's end, "clear" the gallery.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("heard");

    QTest::newRow("a load: its count, once") << "" << QStringList{" 3 [.bmp] Loaded"};
    QTest::newRow("the same text again: not told again")
        << "again again" << QStringList{" 3 [.bmp] Loaded"};
    QTest::newRow("the notice, then the count it gives back")
        << "click tick"
        << QStringList{" 3 [.bmp] Loaded", "Copied to clipboard", " 3 [.bmp] Loaded"};
    QTest::newRow("hidden: nothing told") << "hide click tick" << QStringList{" 3 [.bmp] Loaded"};
    QTest::newRow("shown again: what it shows as it comes into view, then what changes")
        << "hide click show tick"
        << QStringList{" 3 [.bmp] Loaded", "Copied to clipboard", " 3 [.bmp] Loaded"};
    QTest::newRow("an empty panel says nothing") << "clear" << QStringList{" 3 [.bmp] Loaded"};
}

void tst_ScreenReader::statusIsHeardOnce()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, heard);
    Sandbox box;
    MakeEntries(box, {"a.bmp", "b.bmp", "c.bmp"});
    TMainForm form;
    AnswerOk(form, box.Path(), QStringLiteral(".bmp"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50);
    Notices.clear();
    form.LoadClick();
    QTest::qWait(50);
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("again"))
            form.Loading->setText(form.Loading->text());
        else if (step == QLatin1String("hide"))
            form.Loading->hide();
        else if (step == QLatin1String("show"))
            form.Loading->show();
        else if (step == QLatin1String("click"))
            form.ImageClick(&form.Combos.first()->_Image);
        else if (step == QLatin1String("tick"))
            form.Timer1Timer();
        else if (step == QLatin1String("clear"))
            form.ClearClick();
        QTest::qWait(50);
    }
    QCOMPARE(Notices, heard);
}

QTEST_MAIN(tst_ScreenReader)
#include "tst_screenreader.moc"
