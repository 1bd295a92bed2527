#include "dialogs/View.h"

#include <QLineEdit>
#include <QMainWindow>

#include "common/Shared.h"
#include "dialogs/Help.h"
#include "platform/controls/ComboAccessible.h"
#include "platform/controls/Fonts.h"
#include "platform/controls/QuietSelection.h"
#include "platform/controls/TypingLimit.h"
#include "platform/forms/Conversions.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/ModalForm.h"

TViewDlg *ViewDlg = nullptr;

namespace {

qint16 ReadBox(const QComboBox *box)
{
    // The parameters keep the low 16 bits of what was typed.
    return qint16(StrToInt(box->currentText()));
}

} // namespace

TViewDlg::TViewDlg(QWidget *parent) : QDialog(parent)
{
    // Before the boxes are made: a screen reader may ask for them as soon as they are.
    UseComboAccessible();
    setupUi(this);
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 14, true));
    SetUpForm(*this,
              {.okBtn = OKBtn, .cancelBtn = CancelBtn, .helpBtn = HelpBtn, .screenCentred = true});

    for (QComboBox *box :
         {ImgHeight, ImgWidth, ImgTop, ImgLeft, CellHeight, CellWidth, CellTop, CellLeft}) {
        // Completing from the list would store a value the user never typed.
        box->setCompleter(nullptr);
        LimitTyping(box->lineEdit(), 3);
        // A screen reader names a box by its hint, and its typing line too, which takes the
        // focus; the label before it says only "Height" or "Width", in both groups.
        box->setAccessibleName(box->toolTip());
        box->lineEdit()->setAccessibleName(box->toolTip());
        QuietSelection(box);
    }

    ConnectGuarded(HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    // Any change of state, also the one FormCreate makes.
    ConnectGuarded(Automatic, &QCheckBox::toggled, this, [this] { AutomaticClick(); });
    Guarded([this] { FormCreate(); });
}

void TViewDlg::FormCreate()
{
    // Every digit shows, also of values longer than the boxes let the user type.
    ImgHeight->setEditText(IntToStr(ImgH));
    ImgWidth->setEditText(IntToStr(ImgW));
    ImgTop->setEditText(IntToStr(ImgY));
    ImgLeft->setEditText(IntToStr(ImgX));
    CellHeight->setEditText(IntToStr(CellH));
    CellWidth->setEditText(IntToStr(CellW));
    CellTop->setEditText(IntToStr(CellY));
    CellLeft->setEditText(IntToStr(CellX));
    Automatic->setChecked(AutoMode);
    UpdateGroups();
}

void TViewDlg::FormDestroy()
{
    if (ModalResultOf(*this) != mrOk)
        return;
    // The order matters: a box that does not convert stops here, and the ones before it
    // have stored their values while it and the rest, the mode too, keep theirs.
    ImgH = ReadBox(ImgHeight);
    ImgW = ReadBox(ImgWidth);
    ImgY = ReadBox(ImgTop);
    ImgX = ReadBox(ImgLeft);
    CellH = ReadBox(CellHeight);
    CellW = ReadBox(CellWidth);
    CellY = ReadBox(CellTop);
    CellX = ReadBox(CellLeft);
    AutoMode = Automatic->isChecked();
}

void TViewDlg::AutomaticClick()
{
    UpdateGroups();
}

void TViewDlg::HelpBtnClick()
{
    ShowHelpDlg();
}

void TViewDlg::UpdateGroups()
{
    // The automatic mode sets the parameters itself; a disabled group takes neither focus nor
    // input.
    const bool manual = !Automatic->isChecked();
    CellParam->setEnabled(manual);
    ImgParam->setEnabled(manual);
    CellParam->update();
    ImgParam->update();
}

qint16 ExecuteViewDlg()
{
    return qint16(RunModal(ViewDlg, MainForm));
}
