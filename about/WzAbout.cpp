#include "about/WzAbout.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "about/Contacts.h"
#include "platform/controls/Fonts.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/ModalForm.h"

TAboutBox *AboutBox = nullptr;

namespace {

void SetTextColour(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The form's font first, so that the labels' own fonts are not overridden by it.
    setFont(PixelFont(QStringLiteral("System"), 16, true));
    ProductName->setFont(PixelFont(QStringLiteral("Times New Roman"), 32, true));
    Copyright->setFont(PixelFont(QStringLiteral("System"), 13, true));
    CompanyName->setFont(PixelFont(QStringLiteral("System"), 13, true));
    SetTextColour(ProductName, Qt::red);
    SetTextColour(Copyright, Qt::blue);
    SetTextColour(CompanyName, Qt::blue);
    SetUpForm(*this, {.okBtn = OkButton, .helpBtn = ContactButton});
    ConnectGuarded(ContactButton, &QPushButton::clicked, this, [this] { ContactButtonClick(); });
    for (QLabel *label : {ProgramIcon, CompanyName, ProductName, Version, Comments})
        label->installEventFilter(this);
}

bool TAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);

    if (label == ProgramIcon || label == CompanyName) {
        // A click is a press and a release of the left button over the same control.
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton)
                return false;
            if (event->type() == QEvent::MouseButtonRelease
                && label->rect().contains(mouse->position().toPoint()))
                Guarded([this] { ContactButtonClick(); });
            return true;
        }
        return false;
    }

    // These labels take "&" as an accelerator mark and "&&" as one "&", as labels do; a QLabel
    // without a focus target would show them as they are.
    if (event->type() == QEvent::Paint) {
        QPainter painter(label);
        const int flags = QStyle::visualAlignment(label->layoutDirection(), label->alignment())
                          | Qt::TextWordWrap | Qt::TextShowMnemonic;
        label->style()->drawItemText(&painter, label->contentsRect(), flags, label->palette(),
                                     label->isEnabled(), label->text(), label->foregroundRole());
        return true;
    }
    return false;
}

void TAboutBox::ContactButtonClick()
{
    RunModal(ContactForm, this);
}
