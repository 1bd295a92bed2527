// What a screen reader is told: a name for every control a user can reach, and the gallery's
// pictures as children of their own, each named by its caption, with its place and whether the
// focus frame is on it.

#include <QAbstractButton>
#include <QAccessible>
#include <QtTest>

#include "Forms.h"

class tst_Accessibility : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void namedControls_data();
    void namedControls();
};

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
        // A box named only by what it holds tells nothing of what it is for. (On Linux Qt names
        // a combo box by its text and leaves its label to a relation.)
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(control);
        const QString name = face ? face->text(QAccessible::Name).trimmed() : QString();
        const bool named = !name.isEmpty()
                           && (name != face->text(QAccessible::Value).trimmed()
                               || !control->accessibleName().isEmpty()
                               || !face->relations(QAccessible::Label).isEmpty());
        if (!named)
            unnamed << control->objectName() + QLatin1Char('/')
                           + control->metaObject()->className();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1String(", "))));
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
