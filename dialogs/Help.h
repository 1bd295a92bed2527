#pragma once

#include <QDialog>

#include "ui_THelpDlg.h"

// The help box: one fixed text and an OK button.
class THelpDlg : public QDialog, public Ui::THelpDlg
{
    Q_OBJECT

public:
    explicit THelpDlg(QWidget *parent);
};

// The box while ShowHelpDlg runs.
extern THelpDlg *HelpDlg;

// Shows a fresh help box modally over whatever is open, and destroys it when it closes.
void ShowHelpDlg();
