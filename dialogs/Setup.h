#pragma once

#include <QDialog>

#include "ui_TSetupDlg.h"

// The setup box: the editor command that a double click on a picture runs.
class TSetupDlg : public QDialog, public Ui::TSetupDlg
{
    Q_OBJECT

public:
    explicit TSetupDlg(QWidget *parent);

    void FormCreate();
    void FormDestroy();
    void BrowseBtnClick();
    void HelpBtnClick();
};

// The box while ExecuteSetupDlg runs.
extern TSetupDlg *SetupDlg;

// Runs a fresh setup box over the main window and returns its modal result; on OK the
// box has put its text into EditorName.
int ExecuteSetupDlg();
