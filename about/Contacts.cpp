#include "about/Contacts.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/controls/Fonts.h"
#include "platform/forms/BitBtn.h"
#include "platform/forms/ErrorBox.h"

TContactForm *ContactForm = nullptr;

TContactForm::TContactForm(QWidget *parent) : QDialog(parent)
{
    ContactForm = this;
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(PixelFont(QStringLiteral("System"), 13, false));
    setFixedSize(size());
    SetBitBtnKind(OkButton, BitBtnKind::Ok);
    ConnectGuarded(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });

    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    OkButton->setFocus();
}

TContactForm::~TContactForm()
{
    if (ContactForm == this)
        ContactForm = nullptr;
}

void TContactForm::OkButtonClick()
{
    close();
}
