#include "dialogs/Load.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QScreen>

#include "common/Shared.h"
#include "dialogs/Help.h"
#include "platform/controls/Fonts.h"
#include "platform/files/FileExt.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/ModalForm.h"

namespace {

// A folder removed since the last load would otherwise fail every later Load: the dialog
// opens at the nearest folder above it that can still be entered instead.
QString NearestEnterable(QString dir)
{
    while (!dir.isEmpty()) {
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

TLoadPathDlg::TLoadPathDlg(QWidget *parent, QString &Dir, QString &Ext)
    : QDialog(parent), m_dir(Dir), m_ext(Ext)
{
    setupUi(this);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11, true));
    setFixedSize(size());
    if (const QScreen *display = screen())
        move(display->availableGeometry().center() - rect().center());
    SetBitBtnKind(OKBtn, BitBtnKind::Ok);
    SetBitBtnKind(CancelBtn, BitBtnKind::Cancel);
    SetBitBtnKind(HelpBtn, BitBtnKind::Help);
    DirectoryListBox1->SetItemHeight(16);
    FileListBox1->SetItemHeight(13);

    FileListBox1->SetMask(QStringLiteral("*.bmp"));
    DriveComboBox1->SetDirList(DirectoryListBox1);
    DirectoryListBox1->SetFileList(FileListBox1);
    FilterComboBox1->SetFileList(FileListBox1);
    FilterComboBox1->SetFilter(QStringLiteral("Bitmaps|*.bmp|Icons|*.ico"));

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ConnectGuarded(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    OKBtn->setFocus();

    // A folder that cannot be entered even so fails here, before anything is shown.
    DirectoryListBox1->SetDirectory(NearestEnterable(Dir));
}

void TLoadPathDlg::HelpBtnClick()
{
    ShowHelpDlg();
}

void TLoadPathDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        m_dir = DirectoryListBox1->Directory();
        m_ext = ExtractFileExt(FileListBox1->Mask());
    }
    QDialog::done(result);
}

qint16 ExecuteLoadPathDlg(QString &Dir, QString &Ext)
{
    return qint16(RunModal<TLoadPathDlg>(MainForm, Dir, Ext));
}
