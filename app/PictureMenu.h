#pragma once

#include <QByteArray>
#include <QObject>
#include <QPoint>

class QEvent;
class TControl;
class TMainForm;

// The menu of a gallery's picture, by a right click on it or by the Menu key or Shift+F10 on
// the framed one: Copy path (what a click does), Open in editor (what a double click does)
// and Show in folder. A blank cell and a caption have none.
class PictureMenu : public QObject
{
    Q_OBJECT

public:
    explicit PictureMenu(TMainForm &form);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs the menu of picture at pos (global) and does what is chosen.
    void Run(TControl *picture, QPoint pos);

    TMainForm &m_form;
};
