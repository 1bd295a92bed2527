// What a screen reader hears as the focus frame moves over the gallery: one focus event for
// each picture framed, naming that picture. Run on a real display with the accessibility bus,
// where Qt's bridge to screen readers is active.

#include <QAccessible>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// The names of the children that focus events were sent for.
QStringList Heard;
void Listen(QAccessibleEvent *event)
{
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

QTEST_MAIN(tst_ScreenReader)
#include "tst_screenreader.moc"
