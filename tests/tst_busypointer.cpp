// The busy pointer: shown once a handler that takes no input has run a fifth of a second, gone
// when it ends; and a load that runs that long shows it while it names its files.

#include <QLabel>
#include <QThread>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "platform/gallery/BusyPointer.h"

namespace {

bool Busy()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

// Paints of a label that take their time, each noting whether the busy pointer showed.
class SlowPaints : public QObject
{
public:
    SlowPaints(QLabel *label, int ms) : m_label(label), m_ms(ms)
    {
        label->installEventFilter(this);
    }
    QList<bool> BusyAt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint) {
            BusyAt << Busy();
            QThread::msleep(m_ms);
        }
        return false;
    }

private:
    QLabel *m_label;
    int m_ms;
};

} // namespace

class tst_BusyPointer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(!QGuiApplication::overrideCursor()); }
    void afterTheDelay();
    void nested();
    void checkOutsideAHandler();
    void longLoadShowsIt();
};

void tst_BusyPointer::afterTheDelay()
{
    BusyPointer pointer;
    pointer.Start();
    pointer.Check();
    QVERIFY(!Busy());
    QThread::msleep(230);
    QVERIFY(!Busy()); // only a look at the clock shows it: no timer runs meanwhile
    pointer.Check();
    QVERIFY(Busy());
    pointer.Check();
    pointer.Stop();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_BusyPointer::nested()
{
    BusyPointer pointer;
    pointer.Start();
    QThread::msleep(150);
    pointer.Start(); // a re-layout inside a resize inside a resize: counted from the first
    QThread::msleep(80);
    pointer.Check();
    QVERIFY(Busy());
    pointer.Stop();
    QVERIFY(Busy());
    pointer.Stop();
    QVERIFY(!QGuiApplication::overrideCursor());
    {
        BusyPointer left;
        left.Start();
        QThread::msleep(230);
        left.Check();
    }
    // Gone with its object, even if never stopped.
}

void tst_BusyPointer::checkOutsideAHandler()
{
    BusyPointer pointer;
    pointer.Start();
    QThread::msleep(230);
    pointer.Stop();
    pointer.Check();
    QVERIFY(!QGuiApplication::overrideCursor());
    pointer.Stop(); // one too many changes nothing
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_BusyPointer::longLoadShowsIt()
{
    const Sandbox box;
    MakeEntries(box, {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp", "g.bmp"});
    TMainForm form;
    form.DecodeThreads = 1; // every cell reads its picture and names it first
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    AnswerOk(form, box.Path(), QStringLiteral(".bmp"));

    const SlowPaints paints(form.Loading, 60);
    form.LoadClick();
    // 60 ms a name: by the fifth the load has run more than 0.2 s.
    QCOMPARE(paints.BusyAt.size(), 7);
    QCOMPARE(paints.BusyAt.mid(0, 3), (QList<bool>{false, false, false}));
    QCOMPARE(paints.BusyAt.mid(5), (QList<bool>{true, true}));
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(form.Loading->text(), QStringLiteral(" 7 [.bmp] Loaded"));
}

QTEST_MAIN(tst_BusyPointer)
#include "tst_busypointer.moc"
