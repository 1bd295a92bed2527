// What every form shares: where it opens over a main window in a corner of the screen.

#include <QScreen>
#include <QtTest>

#include "ModalCatcher.h"
#include "Sandbox.h"
#include "about/Contacts.h"
#include "about/WzAbout.h"
#include "app/Main.h"
#include "dialogs/Help.h"
#include "dialogs/Load.h"
#include "dialogs/Setup.h"
#include "dialogs/View.h"

namespace {

// Opens a form as a user does from the main window, and gives its frame as it shows.
QRect ShownFrame(TMainForm &main, const QString &form)
{
    QRect frame;
    const auto record = [&frame](QDialog *dialog) {
        frame = dialog->frameGeometry();
        dialog->reject();
    };
    if (form == QLatin1String("help from the setup box")) {
        WhenModal<TSetupDlg>([&record](TSetupDlg *setup) {
            WhenModal<QDialog>(record);
            setup->HelpBtn->click();
            setup->reject();
        });
        main.SetupClick();
    } else if (form == QLatin1String("contact")) {
        WhenModal<TAboutBox>([&record](TAboutBox *about) {
            WhenModal<QDialog>(record);
            about->ContactButton->click();
            about->reject();
        });
        main.About1Click();
    } else {
        WhenModal<QDialog>(record);
        if (form == QLatin1String("load path"))
            main.LoadClick();
        else if (form == QLatin1String("view"))
            main.ViewClick();
        else if (form == QLatin1String("setup"))
            main.SetupClick();
        else
            main.HelpClick();
    }
    return frame;
}

} // namespace

class tst_Forms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void centredOnTheScreen_data();
    void centredOnTheScreen();
};

void tst_Forms::centredOnTheScreen_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("topLeft"); // else the bottom-right corner

    for (const bool topLeft : {true, false}) {
        const char *corner = topLeft ? ", main window top left" : ", main window bottom right";
        for (const char *form :
             {"load path", "view", "setup", "help", "help from the setup box", "contact"})
            QTest::addRow("%s%s", form, corner) << form << topLeft;
    }
}

void tst_Forms::centredOnTheScreen()
{
    QFETCH(QString, form);
    QFETCH(bool, topLeft);

    Sandbox sandbox;
    TMainForm main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    const QRect screen = main.screen()->availableGeometry();
    const QSize frame = main.frameGeometry().size();
    main.move(topLeft
                  ? screen.topLeft()
                  : screen.bottomRight() - QPoint(frame.width(), frame.height()) + QPoint(1, 1));
    QTRY_VERIFY(screen.contains(main.frameGeometry()));
    QVERIFY(!main.frameGeometry().contains(screen.center()));

    QCOMPARE(ShownFrame(main, form).center(), screen.center());
}

QTEST_MAIN(tst_Forms)
#include "tst_forms.moc"
