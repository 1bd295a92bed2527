// F5: the last load's folder loaded again with its type, as Load and OK would, the framed
// picture kept by name and the scroll position kept where the folder still allows.

#include <QMessageBox>
#include <QScrollBar>
#include <QtTest>

#include "Driver.h"
#include "Entries.h"
#include "ModalCatcher.h"
#include "Sandbox.h"
#include "app/FolderReload.h"
#include "app/Main.h"
#include "platform/gallery/TImage.h"
#include "platform/gallery/TLabel.h"
#include "platform/gallery/TScrollBox.h"

namespace {

// Pictures 100 high make rows 115 apart, three to a row in a gallery 170 wide.
const QStringList Tall = {"a.bmp@20x100", "b.bmp@20x100", "c.bmp@20x100", "d.bmp@20x100",
                          "e.bmp@20x100", "f.bmp@20x100", "g.bmp@20x100", "h.bmp@20x100",
                          "i.bmp@20x100", "j.bmp@20x100", "k.bmp@20x100", "l.bmp@20x100"};

// An empty result covers two cases, no picture framed and a framed picture without a label.
// Comparing with "h" fails on both.
QString FramedCaption(const TMainForm &form)
{
    const TControl *picture = form.Display->Current();
    return picture && picture->Label ? picture->Label->Text() : QString();
}

} // namespace

// QtTest runs reload() once for each row of reload_data(). Each test function builds its own
// Sandbox and form, so no row sees what another one loaded.
class tst_FolderReload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Vistaro")); }
    void reload_data();
    void reload();
    void beforeAnyLoad();
    void folderGone();
};

// Twelve pictures at three to a row make four rows. The picture h has index 7, and 7 / 3 = 2 puts
// it in the third row.
void tst_FolderReload::reload_data()
{
    // Takes the place of .bmp in the names of Tall and is also the type the load is answered with.
    QTest::addColumn<QString>("ext");
    // What changes in the folder before F5: "" nothing, "+name" a file added, "-name" removed.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("status");
    // Empty means that reload() leaves the frame unchecked, not that nothing may be framed.
    QTest::addColumn<QString>("framed");
    QTest::addColumn<bool>("scrollKept");

    QTest::newRow("unchanged: the frame and the scroll stay") << ".bmp"
                                                              << ""
                                                              << " 12 [.bmp] Loaded"
                                                              << "h" << true;
    // Whether b2 comes before h or after it, h has index 8 or 7, which is the third row either
    // way.
    QTest::newRow("a picture added: shown, the frame and the scroll stay") << ".bmp"
                                                                           << "+b2.bmp@20x100"
                                                                           << " 13 [.bmp] Loaded"
                                                                           << "h" << true;
    // Eleven pictures still take four rows, so the gallery is as high as before.
    QTest::newRow("the framed picture gone: the scroll stays") << ".bmp"
                                                               << "-h.bmp"
                                                               << " 11 [.bmp] Loaded"
                                                               << "" << true;
    // The six pictures left, g to l, take two rows, and h moves from the third row to the first.
    // The old scroll value lies beyond what is left.
    QTest::newRow("the folder shorter than the scroll: the frame shown")
        << ".bmp"
        << "-a.bmp -b.bmp -c.bmp -d.bmp -e.bmp -f.bmp"
        << " 6 [.bmp] Loaded"
        << "h" << false;
    QTest::newRow("icons stay icons") << ".ico"
                                      << ""
                                      << " 12 [.ico] Loaded"
                                      << "h" << true;
}

void tst_FolderReload::reload()
{
    QFETCH(QString, ext);
    QFETCH(QString, change);
    QFETCH(QString, status);
    QFETCH(QString, framed);
    QFETCH(bool, scrollKept);
    Sandbox box;
    QStringList folder = Tall;
    // Only the ending changes: "a.bmp@20x100" becomes "a.ico@20x100" and keeps its size.
    folder.replaceInStrings(QStringLiteral(".bmp"), ext);
    // The other type beside them, which a load of the wrong type would show.
    folder << QStringLiteral("other.bmp") << QStringLiteral("other.ico");
    // Takes out the one of the two that has the loaded type, so the count stays 12: for .bmp,
    // other.ico is what remains.
    folder.removeAll(QStringLiteral("other") + ext);
    MakeEntries(
        box, QStringList{QStringLiteral("pics/")} + [&folder] {
            QStringList in;
            for (const QString &name : folder)
                in << QStringLiteral("pics/") + name;
            return in;
        }());
    TMainForm form;
    LetFolderBeReloaded(form);
    SizeDisplayTo(form, 170);
    // The window has to be active before setFocus() can give the gallery the keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    // The answer has to stand before LoadClick(), which asks for the folder and the type.
    AnswerOk(form, box.PathOf(QStringLiteral("pics")), ext);
    form.LoadClick();
    QCoreApplication::processEvents();
    form.Display->setFocus(Qt::TabFocusReason);
    // The frame on h, in the third row, scrolled down a row.
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(form.Display, Qt::Key_Right);
    QCOMPARE(FramedCaption(form), QStringLiteral("h"));
    QScrollBar *bar = form.Display->verticalScrollBar();
    // At 0 the checks at the end would mean nothing: 0 would be kept trivially, and no value could
    // be smaller.
    QVERIFY(bar->value() > 0);
    const int scrolled = bar->value();
    // From here on a question for the folder fails the test. Returning mrCancel lets the form go
    // on without a dialog.
    form.AskLoadPath = [](QString &, QString &) -> qint16 {
        QTest::qFail("F5 asked for a folder", __FILE__, __LINE__);
        return mrCancel;
    };

    // Leaves the folder first; otherwise the check of the current directory below could pass
    // without F5 having set it.
    QDir::setCurrent(box.Path());
    // SkipEmptyParts makes "" give no step at all. An empty step would reach the else branch and
    // try to remove "pics/" itself.
    for (const QString &step : change.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step.startsWith(QLatin1Char('+')))
            MakeEntries(box, {QStringLiteral("pics/") + step.mid(1)});
        else
            QVERIFY(QFile::remove(box.PathOf(QStringLiteral("pics/") + step.mid(1))));
    }
    // The key event is handled before keyClick() returns, so the status can be compared without
    // waiting.
    QTest::keyClick(form.Display, Qt::Key_F5);
    QCOMPARE(form.Loading->text(), status);
    QCOMPARE(form.LoadExt, ext);
    // The folder is the current directory again, as after the load dialog's OK.
    QCOMPARE(QDir::currentPath(), QDir(box.PathOf(QStringLiteral("pics"))).canonicalPath());
    QCoreApplication::processEvents();
    if (!framed.isEmpty())
        QCOMPARE(FramedCaption(form), framed);
    if (scrollKept)
        QCOMPARE(bar->value(), scrolled);
    else
        QVERIFY(bar->value() < scrolled);
}

// With no load to repeat, F5 has to leave the gallery and the status empty.
void tst_FolderReload::beforeAnyLoad()
{
    Sandbox box;
    MakeEntries(box, {"a.bmp"});
    TMainForm form;
    LetFolderBeReloaded(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_F5);
    QVERIFY(form.Combos.isEmpty());
    QCOMPARE(form.Loading->text(), QString());
}

void tst_FolderReload::folderGone()
{
    Sandbox box;
    MakeEntries(box, {"pics/", "pics/a.bmp", "pics/b.bmp"});
    TMainForm form;
    LetFolderBeReloaded(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    AnswerOk(form, box.PathOf(QStringLiteral("pics")), QStringLiteral(".bmp"));
    form.LoadClick();
    // Moves the process out of the folder, so that the removal does not leave it in a directory
    // that no longer exists.
    QDir::setCurrent(box.Path());
    QVERIFY(QDir(box.PathOf(QStringLiteral("pics"))).removeRecursively());
    QString shown;
    // Has to be set up before the key press: the message box is modal, and something must accept
    // it for the program to go on.
    WhenModal<QMessageBox>([&shown](QMessageBox *error) {
        shown = error->text();
        error->accept();
    });
    QTest::keyClick(&form, Qt::Key_F5);
    QTRY_COMPARE(shown, QStringLiteral("Unable to open %1: No such file or directory.")
                            .arg(box.PathOf(QStringLiteral("pics"))));
    // The failed reload leaves the earlier load standing, both its pictures and its status.
    QCOMPARE(form.Combos.size(), 2);
    QCOMPARE(form.Loading->text(), QStringLiteral(" 2 [.bmp] Loaded"));
}

QTEST_MAIN(tst_FolderReload)
#include "tst_folderreload.moc"
