#pragma once

#include <QDialog>

#include "ui_TAboutBox.h"

// The about form, filled by the about component before it shows.
class TAboutBox : public QDialog, public Ui::TAboutBox
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent);

    // The Contact button, the picture and the company line all open the contact form.
    void ContactButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The form while it exists, which is only while the component's Execute runs.
extern TAboutBox *AboutBox;
