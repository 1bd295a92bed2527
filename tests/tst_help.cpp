// The help box: its form and text, a fresh box on every showing, and the ways it closes.

#include <QtTest>

#include "ModalCatcher.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "dialogs/Help.h"

namespace {
// Tests the help box both on its own and through the main window. The cases on layout build a box
// without an owner and read its properties; the others open it with ShowHelpDlg or F1 and act on
// it from a handler that WhenModal has been given beforehand. That order matters, because the
// opening call comes back only after the box has closed. What the handler sees is kept in local
// variables and compared afterwards.
const QString HelpText = QStringLiteral("Boy oh boy, if you need help for this, we are in trouble."
                                        "  Seriously, its not needed is it ?");
}

class tst_Help : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void form();
    void controls_data();
    void controls();
    void closes_data();
    void closes();
    void freshEachTime();
    void f1FromTheMainWindow();
};

void tst_Help::form()
{
    THelpDlg dialog(nullptr);
    dialog.show();
    QCOMPARE(dialog.objectName(), QStringLiteral("HelpDlg"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Vistaro Help"));
    QCOMPARE(dialog.size(), QSize(500, 180));
    // Equal limits mean that the user cannot resize the box.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dialog.font().pixelSize(), 14);
    QVERIFY(dialog.font().bold());
    QCOMPARE(dialog.Label1->text(), HelpText);
    QVERIFY(dialog.Label1->wordWrap());
    QCOMPARE(dialog.Label1->font().pixelSize(), 17);
    QVERIFY(dialog.Label1->font().bold());
    QVERIFY(dialog.OKBtn->isDefault());
    QCOMPARE(dialog.OKBtn->text(), QStringLiteral("OK"));
    QVERIFY(!dialog.OKBtn->icon().isNull());
    QCOMPARE(dialog.focusWidget(), dialog.OKBtn);
}

void tst_Help::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("OK button") << "OKBtn"
                               << "HelpDlg" << QRect(197, 129, 98, 33);
    QTest::newRow("panel") << "Panel1"
                           << "HelpDlg" << QRect(10, 10, 479, 95);
    QTest::newRow("text, inside the panel") << "Label1"
                                            << "Panel1" << QRect(10, 10, 447, 71);
}

void tst_Help::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);

    THelpDlg dialog(nullptr);
    auto *control = dialog.findChild<QWidget *>(name);
    QVERIFY(control);
    // A geometry counts from the control's parent, so the numbers mean something only together
    // with it: the text at 10,10 lies at 20,20 in the box.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
}

void tst_Help::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");

    QTest::newRow("OK button") << "ok" << true;
    QTest::newRow("Enter") << "enter" << true;
    QTest::newRow("window's Close") << "close" << true;
    QTest::newRow("Escape leaves it open: it has no Cancel") << "escape" << false;
}

void tst_Help::closes()
{
    QFETCH(QString, how);
    QFETCH(bool, closes);

    TMainForm mainForm;
    mainForm.show();
    QWidget *owner = nullptr;
    bool held = false, stayed = false;
    WhenModal<THelpDlg>([&](THelpDlg *dialog) {
        owner = dialog->parentWidget();
        // The global pointer names the box only while it is up; after ShowHelpDlg it must be null
        // again.
        held = HelpDlg == dialog;
        Dismiss(dialog, how, dialog->OKBtn);
        stayed = dialog->isVisible();
        // When Escape has left the box open, OK has to close it here, or ShowHelpDlg would not
        // return. The outcome is already noted in stayed.
        if (stayed)
            dialog->OKBtn->click();
    });
    ShowHelpDlg();
    QCOMPARE(!stayed, closes);
    QVERIFY(held);
    QCOMPARE(HelpDlg, nullptr);
    QCOMPARE(owner, static_cast<QWidget *>(MainForm));
    // A box that was merely hidden would still be found here as a child of its owner.
    QVERIFY(mainForm.findChildren<THelpDlg *>().isEmpty());
}

void tst_Help::freshEachTime()
{
    // A QPointer turns null by itself when its object is destroyed, so it can be asked after the
    // box is gone.
    QPointer<THelpDlg> first;
    WhenModal<THelpDlg>([&first](THelpDlg *dialog) {
        first = dialog;
        // A box that was kept and shown again would still carry this text at the second showing.
        dialog->Label1->setText(QStringLiteral("changed"));
        dialog->move(dialog->pos() + QPoint(40, 40));
        dialog->OKBtn->click();
    });
    ShowHelpDlg();
    QVERIFY(first.isNull()); // destroyed when it closed

    QString text;
    WhenModal<THelpDlg>([&text](THelpDlg *dialog) {
        text = dialog->Label1->text();
        dialog->OKBtn->click();
    });
    ShowHelpDlg();
    QCOMPARE(text, HelpText);
}

void tst_Help::f1FromTheMainWindow()
{
    TMainForm form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QString title;
    WhenModal<THelpDlg>([&title](THelpDlg *dialog) {
        title = dialog->windowTitle();
        dialog->OKBtn->click();
    });
    // The key press is handled within this call, box included, so title is filled in when it
    // returns.
    QTest::keyClick(&form, Qt::Key_F1);
    QCOMPARE(title, QStringLiteral("Vistaro Help"));
}

QTEST_MAIN(tst_Help)
#include "tst_help.moc"
