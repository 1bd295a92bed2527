/*
 * Lets the user edit the command held in EditorName, by typing it or by picking a program file.
 * The constructor ends by copying EditorName into the text box, and FormDestroy copies the text
 * back only when the modal result is mrOk, so a cancelled box changes nothing. Browsing touches
 * only the text box, so a picked program also takes effect through OK alone.
 */
#include "dialogs/Setup.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>

#include "common/Shared.h"
#include "dialogs/Help.h"
#include "platform/controls/Fonts.h"
#include "platform/controls/TypingLimit.h"
#include "platform/files/ProgramStart.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/ModalForm.h"

TSetupDlg *SetupDlg = nullptr;

namespace {

// The first brackets are only for the user to read; files are matched against the patterns in the
// last ones.
const QString ExecutablesFilter =
    QStringLiteral("Executables (exe,bat,pif,com) (*.exe *.com *.bat *.pif)");
const QString AllFilesFilter = QStringLiteral("All files (*)");

} // namespace

TSetupDlg::TSetupDlg(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 14, true));
    SetUpForm(*this,
              {.okBtn = OKBtn, .cancelBtn = CancelBtn, .helpBtn = HelpBtn, .screenCentred = true});
    ConnectGuarded(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    ConnectGuarded(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    LimitTyping(Editor, 127);
    // Has to follow setupUi, which makes the Editor that FormCreate fills.
    Guarded([this] { FormCreate(); });
}

void TSetupDlg::FormCreate()
{
    Editor->setText(EditorName);
}

void TSetupDlg::FormDestroy()
{
    if (ModalResultOf(*this) == mrOk)
        EditorName = Editor->text();
}

void TSetupDlg::BrowseBtnClick()
{
    QFileDialog EditorNameDlg(this, QStringLiteral("Select Image Editor Application"));
    EditorNameDlg.setObjectName(QStringLiteral("EditorNameDlg"));
    EditorNameDlg.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    EditorNameDlg.setAcceptMode(QFileDialog::AcceptOpen);
    EditorNameDlg.setFileMode(QFileDialog::ExistingFile);
    // Linux programs carry no extension, so every file is offered first.
    EditorNameDlg.setNameFilters({ExecutablesFilter, AllFilesFilter});
    EditorNameDlg.selectNameFilter(AllFilesFilter);
    // At the program the command names, without its own arguments or quotes; a bare name is
    // looked for in the current folder.
    EditorNameDlg.setDirectory(QDir::currentPath());
    // A blank text splits into no words: nothing is selected then, and the dialog stays at the
    // current folder.
    if (const QStringList words = QProcess::splitCommand(Editor->text()); !words.isEmpty())
        EditorNameDlg.selectFile(words.first());
    if (EditorNameDlg.exec() != QDialog::Accepted || EditorNameDlg.selectedFiles().isEmpty())
        return;
    // Replaces the whole command, so arguments typed earlier go too. The quoting keeps a path with
    // spaces together as one word when the command is split again.
    Editor->setText(QuotedProgramPath(EditorNameDlg.selectedFiles().first()));
}

void TSetupDlg::HelpBtnClick()
{
    ShowHelpDlg();
}

int ExecuteSetupDlg()
{
    return RunModal(SetupDlg, MainForm);
}
