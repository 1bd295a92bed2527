#include "dialogs/Help.h"

#include <QMainWindow>

#include "common/Shared.h"
#include "platform/controls/Fonts.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/ModalForm.h"

THelpDlg::THelpDlg(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 14, true));
    Label1->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 17, true));
    setFixedSize(size());
    SetBitBtnKind(OKBtn, BitBtnKind::Ok);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    OKBtn->setFocus();
}

void ShowHelpDlg()
{
    RunModal<THelpDlg>(MainForm);
}
