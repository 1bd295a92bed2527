#pragma once

#include <QDialog>
#include <QString>

#include "ui_TLoadPathDlg.h"

// The load path dialog: a drive, a folder and a file type. Every folder it moves to becomes
// the process's current directory, so that the cells can open their pictures by bare name.
class TLoadPathDlg : public QDialog, public Ui::TLoadPathDlg
{
    Q_OBJECT

public:
    // Opens at Dir: the current directory when empty, the nearest folder above it that can be
    // entered when it has gone. OK copies the folder into Dir and the extension of the file
    // type into Ext; anything else leaves both alone.
    TLoadPathDlg(QWidget *parent, QString &Dir, QString &Ext);

    void HelpBtnClick();

protected:
    void done(int result) override;

private:
    QString &m_dir;
    QString &m_ext;
};

// Runs a fresh load path dialog: 1 for OK, 2 for Cancel or Close.
qint16 ExecuteLoadPathDlg(QString &Dir, QString &Ext);
