#include "dialogs/Setup.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <algorithm>
#include <memory>

#include "app/Shared.h"
#include "dialogs/Help.h"
#include "platform/BitBtn.h"
#include "platform/ErrorBox.h"
#include "platform/Fonts.h"
#include "platform/ModalForm.h"
#include "platform/ProgramStart.h"

namespace
{

// Stops typing at limit characters. Unlike setMaxLength it leaves alone what the program puts
// in: a longer text shows whole and can be shortened, but typing cannot make it longer.
void LimitTyping(QLineEdit *edit, qsizetype limit)
{
    auto before = std::make_shared<QString>(edit->text());
    // Read from the edit, not from the signal: after a cut made below, the signal of the edit
    // that caused it still carries the uncut text.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, before] { *before = edit->text(); });
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, before, limit](const QString &now) {
        const QString &was = *before;
        const qsizetype allowed = std::max(limit, was.size());
        if (now.size() <= allowed)
            return;
        // What the edit replaced: the text between the common start and the common end.
        const qsizetype shorter = std::min(was.size(), now.size());
        qsizetype head = 0;
        while (head < shorter && was[head] == now[head])
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
            ++tail;
        const qsizetype kept = head + tail;
        const qsizetype room = std::max<qsizetype>(0, allowed - kept);
        edit->setText(now.left(head) + now.mid(head, room) + now.right(tail));
        edit->setCursorPosition(int(head + room));
    });
}

const QString ExecutablesFilter =
    QStringLiteral("Executables (exe,bat,pif,com) (*.exe *.com *.bat *.pif)");
const QString AllFilesFilter = QStringLiteral("All files (*)");

} // namespace

TSetupDlg::TSetupDlg(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 14, true));
    setFixedSize(size());
    SetBitBtnKind(OKBtn, BitBtnKind::Ok);
    SetBitBtnKind(CancelBtn, BitBtnKind::Cancel);
    SetBitBtnKind(HelpBtn, BitBtnKind::Help);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ConnectGuarded(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    ConnectGuarded(BrowseBtn, &QPushButton::clicked, this, [this] { BrowseBtnClick(); });
    LimitTyping(Editor, 127);
    OKBtn->setFocus();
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
    if (const QStringList words = QProcess::splitCommand(Editor->text()); !words.isEmpty())
        EditorNameDlg.selectFile(words.first());
    if (EditorNameDlg.exec() != QDialog::Accepted || EditorNameDlg.selectedFiles().isEmpty())
        return;
    Editor->setText(QuotedProgramPath(EditorNameDlg.selectedFiles().first()));
}

void TSetupDlg::HelpBtnClick()
{
    ShowHelpDlg();
}

int ExecuteSetupDlg()
{
    return RunModal<TSetupDlg>(MainForm);
}
