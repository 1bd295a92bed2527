#pragma once

#include <QDialog>

#include "ui_TContactForm.h"

// The maker's contact details, opened from the about form.
class TContactForm : public QDialog, public Ui::TContactForm
{
    Q_OBJECT

public:
    explicit TContactForm(QWidget *parent);
    ~TContactForm() override;

    void OkButtonClick();
};

// The form while it exists.
extern TContactForm *ContactForm;
