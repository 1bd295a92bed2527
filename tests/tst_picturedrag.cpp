// A picture dragged out of the gallery: pressed and moved the platform's drag distance, it
// starts a drag of its file, as a URI and as a path, to copy or to link; a drag is no click.
// Moved less, the release is the click it always was; a caption drags nothing.

#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QtTest>

#include "Entries.h"
#include "FocusedLoad.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "app/PictureDrag.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"

class tst_PictureDrag : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void drag_data();
    void drag();
};

void tst_PictureDrag::drag_data()
{
    QTest::addColumn<QString>("pressed");
    // How far the mouse moves with the button down, past the drag distance.
    QTest::addColumn<int>("beyond");
    QTest::addColumn<bool>("dragged");

    QTest::newRow("a picture moved the drag distance: its file dragged") << "picture" << 0 << true;
    QTest::newRow("a picture moved further: its file dragged") << "picture" << 20 << true;
    QTest::newRow("a picture moved less: a click") << "picture" << -1 << false;
    QTest::newRow("a caption moved the drag distance: nothing") << "caption" << 0 << false;
}

void tst_PictureDrag::drag()
{
    QFETCH(QString, pressed);
    QFETCH(int, beyond);
    QFETCH(bool, dragged);
    const Sandbox box;
    TMainForm form;
    LetPicturesBeDragged(form);
    LoadFocused(form, box, {"a.bmp@40x40", "My b.bmp@40x40"});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    form.Loading->setText(QStringLiteral(" 2 [.bmp] Loaded"));
    const TCombo *cell = form.Combos.at(1);
    const QRect bounds =
        pressed == QLatin1String("picture") ? cell->_Image.BoundsRect() : cell->_Label.BoundsRect();
    const QPoint from = bounds.topLeft() + QPoint(2, 2) - form.Display->ToContent({0, 0});
    const QPoint to = from + QPoint(QApplication::startDragDistance() + beyond, 0);

    QWidget *viewport = form.Display->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The platform deletes a drag once control is back in the event loop.
    const QDrag *drag = form.Display->findChild<QDrag *>();
    QCOMPARE(drag != nullptr, dragged);
    if (drag) {
        const QString path = box.PathOf(QStringLiteral("My b.bmp"));
        QCOMPARE(drag->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
        QCOMPARE(drag->mimeData()->text(), path);
        QCOMPARE(drag->supportedActions(), Qt::CopyAction | Qt::LinkAction);
        QCOMPARE(drag->defaultAction(), Qt::CopyAction);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);

    const bool clicked = pressed == QLatin1String("picture") && !dragged;
    QCOMPARE(QGuiApplication::clipboard()->text(),
             clicked ? box.PathOf(QStringLiteral("My b.bmp")) : QStringLiteral("before"));
    QCOMPARE(form.Loading->text(),
             clicked ? QStringLiteral("Copied to clipboard") : QStringLiteral(" 2 [.bmp] Loaded"));
}

QTEST_MAIN(tst_PictureDrag)
#include "tst_picturedrag.moc"
