// What a screen reader is told: a name for every control a user can reach, and the gallery's
// pictures as children of their own, each named by its caption, with its place and whether the
// focus frame is on it.

#include <QAbstractButton>
#include <QAccessible>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "Forms.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TScrollBox.h"

namespace {

} // namespace

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namedControls_data();
    void namedControls();
    void galleryChildren();
    void focusFrameIsFollowed();
    void childrenGoWithTheirCells();
};

void tst_Accessibility::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vistaro"));
}

void tst_Accessibility::namedControls_data()
{
    QTest::addColumn<QString>("form");
    for (const QString &form : FormClasses)
        QTest::newRow(qPrintable(form)) << form;
}

void tst_Accessibility::namedControls()
{
    QFETCH(QString, form);
    const std::unique_ptr<QWidget> window = MakeForm(form);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QStringList unnamed;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        // Buttons that take no focus are still found by a screen reader's review.
        const bool reachable =
            control->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(control);
        if (!reachable || !control->isVisibleTo(window.get()))
            continue;
        // A box named only by what it holds tells nothing of what it is for: on Linux Qt
        // names a combo box by its text, and a label whose buddy it is says what it is for.
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
        const bool named = !name.isEmpty()
                           && (face->role() != QAccessible::ComboBox
                               || name != face->text(QAccessible::Value).trimmed()
                               || !face->relations(QAccessible::Label).isEmpty());
        if (!named)
            unnamed << control->objectName() + QLatin1Char('/')
                           + control->metaObject()->className();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
}

void tst_Accessibility::galleryChildren()
{
    Sandbox box;
    MakeEntries(box, {"Car.bmp@30x20", "bad.bmp!", "dog.bmp@20x20", "R&D.bmp@20x30"});
    TMainForm form;
    AnswerOk(form, box.Path(), QStringLiteral(".bmp"));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.LoadClick();
    QAccessibleInterface *gallery = QAccessible::queryAccessibleInterface(form.Display);
    QVERIFY(gallery);
    QCOMPARE(gallery->role(), QAccessible::List);
    QCOMPARE(gallery->text(QAccessible::Name), QStringLiteral("Gallery"));

    // One child per picture, named by its caption as shown; the blank cell is none.
    QList<const TImage *> pictures;
    for (const TCombo *cell : std::as_const(form.Combos)) {
        if (!cell->_Image.Empty())
            pictures << &cell->_Image;
    }
    QCOMPARE(gallery->childCount(), pictures.size());
    QStringList names;
    for (int i = 0; i < gallery->childCount(); ++i) {
        QAccessibleInterface *child = gallery->child(i);
        QVERIFY(child && child->isValid());
        QCOMPARE(child->role(), QAccessible::ListItem);
        QCOMPARE(child->parent(), gallery);
        QCOMPARE(gallery->indexOfChild(child), i);
        names << child->text(QAccessible::Name);
        // Where it is on the screen, and what a reader finds there.
        const TImage *image = pictures[i];
        const QPoint at = form.Display->viewport()->mapToGlobal(image->BoundsRect().topLeft());
        QCOMPARE(child->rect(), QRect(at, image->BoundsRect().size()));
        QCOMPARE(gallery->childAt(child->rect().center().x(), child->rect().center().y()), child);
        QVERIFY(child->state().focusable);
        QVERIFY(!child->state().focused);
    }
    QCOMPARE(names, (QStringList{"Car", "dog", "RD"}));
}

void tst_Accessibility::focusFrameIsFollowed()
{
    Sandbox box;
    MakeEntries(box, {"a.bmp", "b.bmp!", "c.bmp", "d.bmp"});
    TMainForm form;
    AnswerOk(form, box.Path(), QStringLiteral(".bmp"));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.LoadClick();
    QAccessibleInterface *gallery = QAccessible::queryAccessibleInterface(form.Display);
    form.Display->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.Display, Qt::Key_Right);
    QTest::keyClick(form.Display, Qt::Key_End);
    QCOMPARE(gallery->focusChild(), gallery->child(2));
    QVERIFY(gallery->child(2)->state().focused);
    QVERIFY(!gallery->child(1)->state().focused);
    form.TopPanel->setFocus();
    QVERIFY(!gallery->child(2)->state().focused);
}

void tst_Accessibility::childrenGoWithTheirCells()
{
    Sandbox box;
    MakeEntries(box, {"a.bmp", "b.bmp"});
    TMainForm form;
    AnswerOk(form, box.Path(), QStringLiteral(".bmp"));
    form.LoadClick();
    QAccessibleInterface *gallery = QAccessible::queryAccessibleInterface(form.Display);
    const QAccessible::Id first = QAccessible::uniqueId(gallery->child(0));
    QCOMPARE(gallery->child(0), gallery->child(0));
    form.ClearClick();
    QCOMPARE(gallery->childCount(), 0);
    QCOMPARE(QAccessible::accessibleInterface(first), nullptr);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
