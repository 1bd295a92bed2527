#include "about/WzAboutD.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>

#include "about/WzAbout.h"
#include "common/Shared.h"
#include "platform/forms/ModalForm.h"
#include "platform/gallery/TImage.h"

namespace {

// The icon at its own size, the standard 32 x 32; an icon that has only larger images is
// drawn scaled down to it.
QPixmap ApplicationIcon()
{
    const QIcon icon = QApplication::windowIcon();
    return icon.pixmap(icon.actualSize(QSize(32, 32)));
}

} // namespace

QPoint AboutBoxPos(const QRect &mainFrame, int formWidth)
{
    const qint16 difference = qint16(mainFrame.width() - formWidth);
    return {mainFrame.left() + difference / 2, mainFrame.top() + 50};
}

TAboutBoxDlg::TAboutBoxDlg(QObject *Owner) : QObject(Owner), Image(std::make_unique<TImage>(this))
{
    // The title was set before the main window, and this component with it, was made.
    if (ProductName.isEmpty())
        ProductName = QCoreApplication::applicationName();
    Image->SetPicture(ApplicationIcon().toImage());
}

TAboutBoxDlg::~TAboutBoxDlg() = default;

bool TAboutBoxDlg::Execute()
{
    // The form is made afresh each time, so its texts never gather what earlier calls added.
    const ScopedForm<TAboutBox> form(AboutBox, MainForm);
    FillAboutForm();
    return RunModal(*form) == mrOk;
}

void TAboutBoxDlg::FillAboutForm()
{
    TAboutBox &form = *AboutBox;
    form.setWindowTitle(QStringLiteral("About  ") + ProductName.Str());
    form.ProductName->setText(ProductName);
    form.Version->setText(form.Version->text() + QLatin1Char(' ') + VerNumber.Str());
    // Screen readers pass over a dialog's labels of fewer than three words: the version is
    // heard with the product's name.
    form.Version->setAccessibleName(ProductName.Str() + QLatin1Char(' ') + form.Version->text());
    // It ends in a blank: the company name stands on the line below.
    form.Copyright->setText(form.Copyright->text() + QLatin1Char(' ') + Years.Str()
                            + QStringLiteral(" by "));
    if (ShowIcon)
        form.ProgramIcon->setPixmap(ApplicationIcon());
    if (!CompanyName.isEmpty())
        form.CompanyName->setText(CompanyName);
    form.Comments->setText(Comments);
    if (MainForm)
        form.move(AboutBoxPos(MainForm->frameGeometry(), FrameSizeOf(form).width()));
}

TAboutBoxWZ::TAboutBoxWZ(QObject *Owner) : TAboutBoxDlg(Owner)
{
    ShowIcon = true;
}
