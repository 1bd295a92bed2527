#pragma once

#include <QDialog>

#include "ui_TContactForm.h"

// The maker's contact details, opened from the about form.
class TContactForm : public QDialog, public Ui::TContactForm
{
    Q_OBJECT

public:
    explicit TContactForm(QWidget *parent);

    void OkButtonClick();
};

// The form while it is shown.
extern TContactForm *ContactForm;
