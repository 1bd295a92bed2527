/*
 * Lets the user pick a folder and a picture type in a modal dialog and hands both back through
 * reference parameters. ExecuteLoadPathDlg moves the folder list to its starting folder before the
 * dialog runs, and after OK reads the results from the folder list and the file list's mask. The
 * constructor links the drive box to the folder list, and both the folder list and the type box to
 * the file list.
 */
#include "dialogs/Load.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>

#include "common/Shared.h"
#include "dialogs/Help.h"
#include "platform/controls/Fonts.h"
#include "platform/files/FileExt.h"
#include "platform/files/PictureFormats.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/FormScale.h"
#include "platform/forms/ModalForm.h"

TLoadPathDlg *LoadPathDlg = nullptr;

namespace {

constexpr int DesignPpi = 96;

// A folder removed since the last load would otherwise fail every later Load: the dialog
// opens at the nearest folder above it that can still be entered instead.
QString NearestEnterable(QString dir)
{
    // Each turn drops the last part of the path: "/a/b" becomes "/a", then "/", then empty, which
    // ends the loop. A name without a slash becomes empty at once.
    while (!dir.isEmpty()) {
        // Entering a folder takes execute permission, not read permission, so a folder that can be
        // entered but not listed is accepted.
        if (QFileInfo(dir).isDir() && ::access(QFile::encodeName(dir).constData(), X_OK) == 0)
            return dir;
        const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
        if (slash > 0)
            dir.truncate(slash);
        else if (slash == 0 && dir.size() > 1)
            dir = QStringLiteral("/");
        else
            dir.clear();
    }
    return dir;
}

} // namespace

TLoadPathDlg::TLoadPathDlg(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    SetUpForm(*this, {.designPpi = DesignPpi,
                      .okBtn = OKBtn,
                      .cancelBtn = CancelBtn,
                      .helpBtn = HelpBtn,
                      .screenCentred = true});
    const FormScale scale(DesignPpi);
    DirectoryListBox1->SetItemHeight(scale.Of(16));
    FileListBox1->SetItemHeight(scale.Of(13));

    FileListBox1->SetMask(PatternOf(QLatin1String(PictureFormats[0].Ext)));
    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    FilterComboBox1->SetFileList(FileListBox1);
    FilterComboBox1->SetFilter(FormatFilter());

    ConnectGuarded(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
}

void TLoadPathDlg::HelpBtnClick()
{
    ShowHelpDlg();
}

qint16 ExecuteLoadPathDlg(QString &Dir, QString &Ext)
{
    const ScopedForm<TLoadPathDlg> dialog(LoadPathDlg, MainForm);
    // A folder that cannot be entered even so fails here, before anything is shown.
    dialog->DirectoryListBox1->SetDirectory(NearestEnterable(Dir));
    const int result = RunModal(*dialog);
    if (result != mrOk)
        return qint16(result);
    Dir = dialog->DirectoryListBox1->Directory();
    Ext = ExtractFileExt(dialog->FileListBox1->Mask());
    return qint16(result);
}
