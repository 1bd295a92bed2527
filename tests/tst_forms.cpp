// What every form shares: where it opens over a main window in a corner of the screen, and
// bitmap buttons whose captions stand clear of their glyphs and of their right edges.

#include <memory>

#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "Forms.h"
#include "ModalCatcher.h"
#include "Sandbox.h"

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

// The columns where a button's caption is drawn: what changes when its text goes.
QPair<int, int> CaptionColumns(QPushButton *button)
{
    const QImage with = button->grab().toImage();
    const QString text = button->text();
    button->setText(QString());
    const QImage without = button->grab().toImage();
    button->setText(text);
    int first = with.width(), last = -1;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

} // namespace

class tst_Forms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void centredOnTheScreen_data();
    void centredOnTheScreen();
    void captionsClearOfGlyphAndEdge_data();
    void captionsClearOfGlyphAndEdge();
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

void tst_Forms::captionsClearOfGlyphAndEdge_data()
{
    QTest::addColumn<QString>("form");

    // The main window has no bitmap buttons.
    for (const QString &form : FormClasses.mid(1))
        QTest::newRow(qPrintable(form)) << form;
}

void tst_Forms::captionsClearOfGlyphAndEdge()
{
    QFETCH(QString, form);

    Sandbox sandbox;
    const std::unique_ptr<QWidget> dialog = MakeForm(form);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    int buttons = 0;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->icon().isNull())
            continue; // a plain push button
        ++buttons;
        // The glyph stands 2 pixels from the left edge; the frame is the outermost column.
        const int glyphRight = 2 + button->iconSize().width() - 1;
        const auto [first, last] = CaptionColumns(button);
        const QString where =
            button->objectName()
            + QStringLiteral(": columns %1 to %2 of %3").arg(first).arg(last).arg(button->width());
        QVERIFY2(last >= first, qPrintable(where));
        QVERIFY2(first > glyphRight + 1, qPrintable(where));
        QVERIFY2(last < button->width() - 2, qPrintable(where));
    }
    QVERIFY(buttons > 0);
}

QTEST_MAIN(tst_Forms)
#include "tst_forms.moc"
