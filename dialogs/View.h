#pragma once

#include <QDialog>

#include "ui_TViewDlg.h"

// The viewing parameters dialog: the eight layout parameters and the automatic mode. The
// boxes are filled when it is made and read back, after OK only, when it is done with.
class TViewDlg : public QDialog, public Ui::TViewDlg
{
    Q_OBJECT

public:
    explicit TViewDlg(QWidget *parent);

    void FormCreate();
    void FormDestroy();
    void AutomaticClick();
    void HelpBtnClick();
    void UpdateGroups();
};

// The dialog while ExecuteViewDlg runs.
extern TViewDlg *ViewDlg;

// Runs a fresh dialog over the main window: 1 for OK, 2 for Cancel or the window's Close.
qint16 ExecuteViewDlg();
