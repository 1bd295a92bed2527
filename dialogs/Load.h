#pragma once

#include <QDialog>
#include <QString>
#include <QtGlobal>

#include "ui_TLoadPathDlg.h"

// The load path dialog: a drive, a folder and a file type. Every folder it moves to becomes
// the process's current directory, so that the cells can open their pictures by bare name.
class TLoadPathDlg : public QDialog, public Ui::TLoadPathDlg
{
    Q_OBJECT

public:
    // Made at the current directory, with bitmaps chosen.
    explicit TLoadPathDlg(QWidget *parent);

    void HelpBtnClick();
};

// The dialog while ExecuteLoadPathDlg runs.
extern TLoadPathDlg *LoadPathDlg;

// Runs a fresh load path dialog at Dir: the current directory when empty, the nearest folder
// above it that can be entered when it has gone. Gives 1 for OK, with the folder in Dir and
// the extension of the file type in Ext; 2 for Cancel or Close, leaving both alone.
qint16 ExecuteLoadPathDlg(QString &Dir, QString &Ext);
