/*
 * Builds the contact dialog with a fixed set of title-bar hints and its own font, and closes it on
 * OK.
 */
#include "about/Contacts.h"

#include "platform/controls/Fonts.h"
#include "platform/forms/ErrorBox.h"
#include "platform/forms/ModalForm.h"

TContactForm *ContactForm = nullptr;

TContactForm::TContactForm(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // CustomizeWindowHint drops the default window hints, so just those named here are requested,
    // with no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(PixelFont(QStringLiteral("System"), 13, false));
    SetUpForm(*this, {.designPpi = 96, .okBtn = OkButton, .screenCentred = true});
    ConnectGuarded(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
}

void TContactForm::OkButtonClick()
{
    close();
}
