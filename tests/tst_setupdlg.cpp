// The setup box: its controls, the editor edit, Browse, its modal results, and the settings
// file that the Setup command writes and the main window reads at start.

#include <sys/stat.h>

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QtTest>

#include "ModalCatcher.h"
#include "Sandbox.h"
#include "app/Main.h"
#include "common/Shared.h"
#include "dialogs/Help.h"
#include "dialogs/Setup.h"
#include "platform/files/IniFile.h"

namespace {
// Exercises the setup box as a user would, through its own modal loop, and follows the editor
// command from the box to the settings file and back. Since a modal call returns only once its box
// is closed, a test first arms an action with WhenSetup or WhenModal and then opens the box; the
// action works on it and closes it. What the action sees is copied into local variables and
// compared afterwards. The tests share the globals EditorName and IniFileName with the program, so
// init() puts EditorName back to this default before each run.
const QString Default = QStringLiteral("PBrush.Exe");

// A file replaced by a new one gets another inode, while one written in place keeps its own, which
// lets setupCommand() see a rewrite with the same bytes. When stat fails the result is 0, so a
// file that did not exist before also shows up as changed.
ino_t InodeOf(const QString &path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Runs action on the setup box once it shows; the box must be closed by the action.
void WhenSetup(std::function<void(TSetupDlg *)> action)
{
    WhenModal<TSetupDlg>(std::move(action));
}

// Goes to the file's folder and types its name, as a user would, and confirms it. The dialog
// checks the file; if it refuses it, it is cancelled so that the test goes on.
void ChooseFile(QFileDialog *files, const QString &path)
{
    // The edit is found by the object name Qt gives it inside its own file dialog, so this works
    // only with Qt's widget dialog, not a native one.
    auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    // The folder comes first because the bare name typed next is taken relative to it.
    files->setDirectory(QFileInfo(path).path());
    name->setText(QFileInfo(path).fileName());
    // Lives only as long as the file dialog.
    auto *refused = new QTimer(files);
    // A refusal opens a message box inside accept(), which then does not return until that box is
    // closed; a timer started beforehand can still do it. While there is no refusal, the active
    // modal widget is the file dialog, the cast gives null and the tick does nothing.
    QObject::connect(refused, &QTimer::timeout, files, [files] {
        if (auto *refusal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            refusal->close();
            files->reject();
        }
    });
    refused->start(10);
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own checks still run.
    static_cast<QDialog *>(files)->accept();
}

// The main window's settings file at start: beside the test program, named after it.
QString StartupIniFile()
{
    return IniFileNameFor(QCoreApplication::applicationFilePath());
}
} // namespace

class tst_SetupDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls this before each row of each test, so an editor left behind by one row does not
    // reach the next.
    void init() { EditorName = Default; }
    void controls_data();
    void controls();
    void form();
    void editShowsEditorName_data();
    void editShowsEditorName();
    void typing_data();
    void typing();
    void modalResults_data();
    void modalResults();
    void helpKeepsTheBoxOpen();
    void browse_data();
    void browse();
    void setupCommand_data();
    void setupCommand();
    void failedWrite();
    void settingsAtStart_data();
    void settingsAtStart();
};

void tst_SetupDlg::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vistaro"));
    // settingsAtStart() writes and removes this very file, so one already there would be lost, and
    // a TMainForm built by another test would read it. A failure here stops the whole run.
    QVERIFY2(!QFile::exists(StartupIniFile()), "a settings file lies beside the test program");
}

void tst_SetupDlg::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Bevel1") << "Bevel1"
                            << "SetupDlg" << QRect(10, 10, 513, 129) << "";
    QTest::newRow("OKBtn") << "OKBtn"
                           << "SetupDlg" << QRect(10, 158, 98, 33) << "OK";
    QTest::newRow("CancelBtn") << "CancelBtn"
                               << "SetupDlg" << QRect(228, 158, 99, 33) << "Cancel";
    QTest::newRow("HelpBtn") << "HelpBtn"
                             << "SetupDlg" << QRect(423, 158, 99, 33) << "&Help";
    // The group is a child of the dialog, not of Bevel1, though it lies within it with 20 pixels
    // to spare on each side: 30 - 10 on the left, and 523 - 503 on the right.
    QTest::newRow("EditorParam") << "EditorParam"
                                 << "SetupDlg" << QRect(30, 30, 473, 89) << " Editor ";
    // Positions count from the parent, so the edit's corner (20, 30) is at (50, 60) in the dialog.
    // Its text comes from EditorName, which init() has set.
    QTest::newRow("Editor") << "Editor"
                            << "EditorParam" << QRect(20, 30, 306, 24) << Default;
    QTest::newRow("BrowseBtn") << "BrowseBtn"
                               << "EditorParam" << QRect(345, 30, 99, 30) << "Browse";
}

void tst_SetupDlg::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    TSetupDlg dlg(nullptr);
    auto *widget = dlg.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    // Stays empty for a widget that is no button, group or edit, as the table expects for Bevel1.
    QString shown;
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        shown = group->title();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        shown = edit->text();
    QCOMPARE(shown, text);
}

void tst_SetupDlg::form()
{
    TSetupDlg dlg(nullptr);
    QCOMPARE(dlg.objectName(), QStringLiteral("SetupDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Vistaro Setup"));
    QCOMPARE(dlg.size(), QSize(534, 208));
    QCOMPARE(dlg.minimumSize(), dlg.maximumSize());
    QCOMPARE(dlg.font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(dlg.font().pixelSize(), 14);
    QVERIFY(dlg.font().bold());
    QVERIFY(dlg.OKBtn->isDefault());
    QVERIFY(!dlg.CancelBtn->isDefault() && !dlg.HelpBtn->isDefault());
    for (QPushButton *button : {dlg.OKBtn, dlg.CancelBtn, dlg.HelpBtn})
        QVERIFY(!button->icon().isNull());
    QVERIFY(dlg.BrowseBtn->icon().isNull());
    QCOMPARE(dlg.Bevel1->frameShape(), QFrame::Box);

    // Tab order: the three buttons, then the edit and Browse inside the group.
    QWidget *widget = dlg.OKBtn;
    QStringList order;
    for (int i = 0; i < 5; ++i, widget = widget->nextInFocusChain()) {
        // The focus chain also holds widgets that take no focus, and these are skipped. The chain
        // is a ring and OKBtn takes focus, so the search ends.
        while (widget->focusPolicy() == Qt::NoFocus)
            widget = widget->nextInFocusChain();
        order << widget->objectName();
    }
    QCOMPARE(order, (QStringList{"OKBtn", "CancelBtn", "HelpBtn", "Editor", "BrowseBtn"}));
}

void tst_SetupDlg::editShowsEditorName_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("the default") << Default;
    // 300 is beyond the 127 that typing allows: a stored name must not be cut when shown, and OK
    // must hand it back unchanged.
    QTest::newRow("longer than typing allows, whole") << QString(300, QLatin1Char('e'));
    QTest::newRow("empty") << "";
    QTest::newRow("quoted path with a switch") << "\"/opt/my tools/ed\" -n";
}

void tst_SetupDlg::editShowsEditorName()
{
    QFETCH(QString, editor);
    EditorName = editor;
    QString shown, focus;
    // Runs inside ExecuteSetupDlg() below while the box is open; what is to be compared is copied
    // out before the click on OK closes it.
    WhenSetup([&](TSetupDlg *dlg) {
        shown = dlg->Editor->text();
        focus = dlg->focusWidget() ? dlg->focusWidget()->objectName() : QString();
        dlg->OKBtn->click();
    });
    QCOMPARE(ExecuteSetupDlg(), 1);
    QCOMPARE(shown, editor);
    QCOMPARE(focus, QStringLiteral("OKBtn"));
    // OK without an edit keeps it whole.
    QCOMPARE(EditorName, editor);
}

void tst_SetupDlg::typing_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("keys"); // "<" is a backspace, "^" selects all, "#" pastes
    QTest::addColumn<QString>("paste");
    QTest::addColumn<QString>("after");
    const QString x127(127, QLatin1Char('x'));
    const QString x200(200, QLatin1Char('x'));
    QTest::newRow("typing stops at 127")
        << "" << QString(130, QLatin1Char('a')) << "" << QString(127, QLatin1Char('a'));
    QTest::newRow("a full edit takes nothing more") << x127 << "ab"
                                                    << "" << x127;
    QTest::newRow("a full edit can be shortened") << x127 << "<<"
                                                  << "" << QString(125, QLatin1Char('x'));
    // The limit holds back growth only. A plain maximum length on the edit would cut the 200
    // characters to 127; here they stay, and the edit merely refuses to get longer.
    QTest::newRow("a longer stored text cannot grow") << x200 << "b"
                                                      << "" << x200;
    QTest::newRow("a longer stored text can be shortened") << x200 << "<"
                                                           << "" << QString(199, QLatin1Char('x'));
    // The first key replaces all 200 selected characters, so the text is then one character long
    // and the rest fits.
    QTest::newRow("typing over all of a longer text") << x200 << "^gimp"
                                                      << ""
                                                      << "gimp";
    QTest::newRow("a paste is cut to fit")
        << QString(120, QLatin1Char('x')) << "#" << QString(20, QLatin1Char('y'))
        << QString(120, QLatin1Char('x')) + QString(7, QLatin1Char('y'));
    QTest::newRow("a paste that fits goes in whole") << "gimp"
                                                     << "#"
                                                     << " -n"
                                                     << "gimp -n";
}

void tst_SetupDlg::typing()
{
    QFETCH(QString, before);
    QFETCH(QString, keys);
    QFETCH(QString, paste);
    QFETCH(QString, after);
    EditorName = before;
    TSetupDlg dlg(nullptr);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.Editor->setFocus();
    // Puts the cursor at the end with nothing selected; with a selection, the first key would
    // replace the stored text instead of adding to it.
    dlg.Editor->end(false);
    QGuiApplication::clipboard()->setText(paste);
    for (const QChar key : keys) {
        if (key == QLatin1Char('<'))
            QTest::keyClick(dlg.Editor, Qt::Key_Backspace);
        else if (key == QLatin1Char('^'))
            QTest::keySequence(dlg.Editor, QKeySequence::SelectAll);
        else if (key == QLatin1Char('#'))
            QTest::keySequence(dlg.Editor, QKeySequence::Paste);
        else
            QTest::keyClicks(dlg.Editor, QString(key));
    }
    QCOMPARE(dlg.Editor->text(), after);
}

void tst_SetupDlg::modalResults_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("editor"); // afterwards
    QTest::newRow("OK") << "ok" << 1 << "gimp -n";
    QTest::newRow("Enter in the edit") << "enter" << 1 << "gimp -n";
    QTest::newRow("Cancel") << "cancel" << 2 << Default;
    QTest::newRow("Escape") << "escape" << 2 << Default;
    QTest::newRow("the window's close") << "close" << 2 << Default;
}

void tst_SetupDlg::modalResults()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    QFETCH(QString, editor);
    bool held = false;
    WhenSetup([&](TSetupDlg *dlg) {
        // The global SetupDlg must point at the box while it is open and be null again once the
        // call has returned.
        held = SetupDlg == dlg;
        dlg->Editor->setFocus();
        dlg->Editor->selectAll();
        // Typed for each way of closing, so that the Cancel rows show the change being dropped and
        // not merely absent.
        QTest::keyClicks(dlg->Editor, QStringLiteral("gimp -n"));
        Dismiss(dlg, how, how == "ok" ? dlg->OKBtn : dlg->CancelBtn);
    });
    QCOMPARE(ExecuteSetupDlg(), result);
    QCOMPARE(EditorName, editor);
    QVERIFY(held);
    QCOMPARE(SetupDlg, nullptr);
}

void tst_SetupDlg::helpKeepsTheBoxOpen()
{
    int helpShown = 0;
    bool stillOpen = true;
    QString edit;
    WhenSetup([&](TSetupDlg *dlg) {
        dlg->Editor->setText(QStringLiteral("gimp"));
        for (int i = 0; i < 2; ++i) {
            // Armed before the click, because click() returns only after the help box has closed.
            WhenModal<THelpDlg>([&](THelpDlg *help) {
                ++helpShown;
                help->OKBtn->click();
            });
            dlg->HelpBtn->click();
            stillOpen = stillOpen && dlg->isVisible();
        }
        edit = dlg->Editor->text();
        dlg->CancelBtn->click();
    });
    QCOMPARE(ExecuteSetupDlg(), 2);
    QCOMPARE(helpShown, 2);
    QVERIFY(stillOpen);
    QCOMPARE(edit, QStringLiteral("gimp"));
    QCOMPARE(EditorName, Default);
}

void tst_SetupDlg::browse_data()
{
    QTest::addColumn<QString>("before"); // "@" stands for the sandbox's path
    QTest::addColumn<QString>("chosen"); // empty: the file dialog is cancelled
    QTest::addColumn<QString>("startsAt");
    QTest::addColumn<QString>("after");
    QTest::newRow("a plain path goes in as it is") << Default << "@/bin/ed"
                                                   << "@"
                                                   << "@/bin/ed";
    QTest::newRow("a path with a blank goes in quoted") << Default << "@/my tools/ed"
                                                        << "@"
                                                        << "\"@/my tools/ed\"";
    QTest::newRow("a path with a quote goes in quoted") << Default << "@/say \"hi\"/ed"
                                                        << "@"
                                                        << "\"@/say \"\"\"hi\"\"\"/ed\"";
    // Below the sandbox this path has 125 characters, 1 + 60 + 1 + 60 + 3, so together with the
    // sandbox's own path it exceeds the 127 that typing allows; Browse must still put it in whole.
    const QString deep =
        "@/" + QString(60, QLatin1Char('d')) + "/" + QString(60, QLatin1Char('e')) + "/ed";
    QTest::newRow("a long path goes in whole") << Default << deep << "@" << deep;
    // The edit holds a whole command. Its first word, without the quotes and without the -n, is
    // the program, and the dialog opens in that program's folder.
    QTest::newRow("it starts at the program the edit names") << "\"@/my tools/ed\" -n"
                                                             << "@/bin/ed"
                                                             << "@/my tools"
                                                             << "@/bin/ed";
    QTest::newRow("cancel leaves the edit") << "\"@/my tools/ed\" -n"
                                            << ""
                                            << "@/my tools"
                                            << "\"@/my tools/ed\" -n";
}

void tst_SetupDlg::browse()
{
    QFETCH(QString, before);
    QFETCH(QString, chosen);
    QFETCH(QString, startsAt);
    QFETCH(QString, after);
    Sandbox box;
    for (QString *text : {&before, &chosen, &startsAt, &after})
        text->replace(QLatin1Char('@'), box.Path());
    for (const QString &program : {box.PathOf("bin/ed"), box.PathOf("my tools/ed"), chosen}) {
        if (program.isEmpty())
            continue;
        QVERIFY(QDir().mkpath(QFileInfo(program).path()));
        box.File(QDir(box.Path()).relativeFilePath(program), "#!/bin/sh\n");
    }
    EditorName = before;

    QString title, objectName, startDir;
    QStringList filters, shownFilters, executablePatterns;
    // The starting values here and below differ from the expected ones, so a check also fails when
    // the dialog or its combo box was never reached.
    int shownFilter = -1;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::Options options;
    QString suffix = QStringLiteral("unset");
    QString edit;
    WhenSetup([&](TSetupDlg *dlg) {
        WhenModal<QFileDialog>([&](QFileDialog *files) {
            title = files->windowTitle();
            objectName = files->objectName();
            filters = files->nameFilters();
            // As the user sees them: the entry's own text, the second one chosen.
            if (auto *types = files->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < types->count(); ++i)
                    shownFilters << types->itemText(i);
                shownFilter = types->currentIndex();
            }
            // Selecting the first filter makes the dialog's file model take on its patterns, which
            // can then be read there. This changes the combo box, so its choice had to be read
            // above.
            files->selectNameFilter(filters.value(0));
            if (auto *model = files->findChild<QFileSystemModel *>())
                executablePatterns = model->nameFilters();
            // Back to all files, for the programs chosen in this test are named ed, which matches
            // none of the four patterns.
            files->selectNameFilter(filters.value(1));
            mode = files->fileMode();
            options = files->options();
            suffix = files->defaultSuffix();
            startDir = files->directory().absolutePath();
            if (chosen.isEmpty()) {
                files->reject();
            } else {
                ChooseFile(files, chosen);
            }
        });
        dlg->BrowseBtn->click();
        edit = dlg->Editor->text();
        dlg->CancelBtn->click();
    });
    QCOMPARE(ExecuteSetupDlg(), 2);
    QCOMPARE(title, QStringLiteral("Select Image Editor Application"));
    QCOMPARE(objectName, QStringLiteral("EditorNameDlg"));
    // Only the last pair of brackets holds the patterns; the earlier one belongs to the text, so
    // it remains when the details are hidden.
    QCOMPARE(filters, (QStringList{"Executables (exe,bat,pif,com) (*.exe *.com *.bat *.pif)",
                                   "All files (*)"}));
    QCOMPARE(shownFilters, (QStringList{"Executables (exe,bat,pif,com)", "All files"}));
    QCOMPARE(shownFilter, 1);
    QCOMPARE(executablePatterns, (QStringList{"*.exe", "*.com", "*.bat", "*.pif"}));
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QVERIFY(options.testFlag(QFileDialog::HideNameFilterDetails));
    QVERIFY(suffix.isEmpty());
    QCOMPARE(startDir, startsAt);
    QCOMPARE(edit, after);
    // Browse changes only the edit; Cancel then keeps the editor.
    QCOMPARE(EditorName, before);
}

void tst_SetupDlg::setupCommand_data()
{
    QTest::addColumn<QString>("how");     // what the user does in the box
    QTest::addColumn<bool>("fileBefore"); // whether the settings file exists
    QTest::addColumn<QByteArray>("fileAfter");
    QTest::addColumn<QString>("editor");

    // Holds what a rewrite could spoil: a comment, CRLF line ends, another section with its own
    // Name, and a further key after the one being changed.
    const QByteArray other =
        "; mine\r\n[Other]\r\nName=other\r\n\r\n[Editor]\r\nName=PBrush.Exe\r\nx=1\r\n";
    QTest::newRow("OK without a change writes a new file")
        << "ok" << false << QByteArray("[Editor]\nName=PBrush.Exe\n") << Default;
    QTest::newRow("OK without a change writes the file again") << "ok" << true << other << Default;
    QTest::newRow("OK after a change keeps the file's other content")
        << "edit ok" << true << QByteArray(other).replace("Name=PBrush.Exe", "Name=gimp -n")
        << "gimp -n";
    QTest::newRow("an emptied edit stores an empty value")
        << "empty ok" << true << QByteArray(other).replace("Name=PBrush.Exe", "Name=") << "";
    QTest::newRow("Cancel writes nothing") << "edit cancel" << true << other << Default;
    QTest::newRow("Cancel creates no file")
        << "edit cancel" << false << QByteArray("<none>") << Default;
    QTest::newRow("Browse then Cancel writes nothing")
        << "browse cancel" << true << other << Default;
}

void tst_SetupDlg::setupCommand()
{
    QFETCH(QString, how);
    QFETCH(bool, fileBefore);
    QFETCH(QByteArray, fileAfter);
    QFETCH(QString, editor);
    Sandbox box;
    TMainForm form;
    const QString ed = box.File(QStringLiteral("ed"), "#!/bin/sh\n");
    // Set only after the form is built, because building a TMainForm sets IniFileName to the file
    // beside the test program, as settingsAtStart() checks. Set earlier, it would be overwritten
    // and the test would leave the sandbox.
    IniFileName = box.PathOf(QStringLiteral("vistaro.Ini"));
    if (fileBefore)
        box.File(QStringLiteral("vistaro.Ini"),
                 "; mine\r\n[Other]\r\nName=other\r\n\r\n[Editor]\r\nName=PBrush.Exe\r\nx=1\r\n");
    const ino_t inodeBefore = InodeOf(IniFileName);
    EditorName = Default;

    WhenSetup([&](TSetupDlg *dlg) {
        if (how.startsWith("edit"))
            dlg->Editor->setText(QStringLiteral("gimp -n"));
        if (how.startsWith("empty"))
            dlg->Editor->clear();
        if (how.startsWith("browse")) {
            WhenModal<QFileDialog>([&](QFileDialog *files) { ChooseFile(files, ed); });
            dlg->BrowseBtn->click();
        }
        (how.endsWith("ok") ? dlg->OKBtn : dlg->CancelBtn)->click();
    });
    form.SetupClick();
    QCOMPARE(ReadAll(IniFileName, "<none>"), fileAfter);
    QCOMPARE(EditorName, editor);
    // Written means replaced, also when the bytes stay the same.
    QCOMPARE(InodeOf(IniFileName) != inodeBefore, how.endsWith("ok"));
}

void tst_SetupDlg::failedWrite()
{
    for (const QString how : {"menu", "tool button"}) {
        Sandbox box;
        TMainForm form;
        // A path may hold what looks like a tag.
        box.File(QStringLiteral("<b>bin"), "not a folder");
        // "<b>bin" is a regular file, so no path below it can be created and the write has to
        // fail.
        IniFileName = box.PathOf(QStringLiteral("<b>bin/vistaro.Ini"));
        EditorName = Default;
        QString title, text;
        // AutoText is a message box's default and would read "<b>" as markup, so the check for
        // PlainText passes only when the program sets it.
        Qt::TextFormat format = Qt::AutoText;
        WhenSetup([](TSetupDlg *dlg) {
            dlg->Editor->setText(QStringLiteral("gimp"));
            dlg->OKBtn->click();
        });
        // Both actions are armed before the command starts, since the message box comes up within
        // the same call, after the setup box has closed.
        WhenModal<QMessageBox>([&](QMessageBox *message) {
            title = message->windowTitle();
            text = message->text();
            format = message->textFormat();
            message->button(QMessageBox::Ok)->click();
        });
        if (how == QLatin1String("menu"))
            form.SetupMenu->trigger();
        else
            form.SetupSpdBtn->click();
        QCOMPARE(title, QStringLiteral("Vistaro"));
        QCOMPARE(text, "Unable to write to " + IniFileName + ".");
        QCOMPARE(format, Qt::PlainText);
        // The new editor stays in use for this run.
        QCOMPARE(EditorName, QStringLiteral("gimp"));
    }
}

void tst_SetupDlg::settingsAtStart_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("editor");
    QTest::newRow("no settings file") << false << QByteArray() << Default;
    QTest::newRow("no Name key") << true << QByteArray("[Editor]\nSize=3\n") << Default;
    // Section and key are found in lower case too, the blanks around "=" are dropped, and the
    // quotes enclosing the value are taken off.
    QTest::newRow("stored editor")
        << true << QByteArray("[editor]\nname = \"gimp -n\"\n") << "gimp -n";
    QTest::newRow("longer than 255, whole")
        << true << QByteArray("[Editor]\nName=" + QByteArray(400, 'e') + "\n")
        << QString(400, QLatin1Char('e'));
}

void tst_SetupDlg::settingsAtStart()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, content);
    QFETCH(QString, editor);
    const QString path = StartupIniFile();
    // Removes the file however the test ends, also when a check fails and returns early; left
    // behind, it would stop the next run in initTestCase().
    const auto removeFile = qScopeGuard([&] { QFile::remove(path); });
    if (exists) {
        // The file is closed when this block ends, so its content is written out before the form
        // reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // init() has set EditorName to the default, which would hide a form that reads nothing; once
    // cleared, it has to get its value from the form's constructor.
    EditorName.clear();
    IniFileName.clear();
    TMainForm form;
    QCOMPARE(IniFileName, path);
    QCOMPARE(EditorName, editor);
    // Reading creates nothing.
    QCOMPARE(QFile::exists(path), exists);
}

QTEST_MAIN(tst_SetupDlg)
#include "tst_setupdlg.moc"
