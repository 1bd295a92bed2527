/*
 * Builds the help box and runs it modally: ShowHelpDlg passes RunModal the shared HelpDlg pointer
 * and the main window as owner.
 */
#include "dialogs/Help.h"

#include <QMainWindow>

#include "common/Shared.h"
#include "platform/controls/Fonts.h"
#include "platform/forms/ModalForm.h"

THelpDlg *HelpDlg = nullptr;

THelpDlg::THelpDlg(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 14, true));
    Label1->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 17, true));
    SetUpForm(*this, {.okBtn = OKBtn, .screenCentred = true});
}

void ShowHelpDlg()
{
    RunModal(HelpDlg, MainForm);
}
