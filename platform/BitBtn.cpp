/*
 * Gives a button the current style's standard icon for its kind; the help icon is the starting
 * value, which is why the Help case only breaks.
 */
#include "platform/BitBtn.h"

#include <QPushButton>
#include <QStyle>

void SetBitBtnKind(QPushButton *button, BitBtnKind kind)
{
    QStyle::StandardPixmap picture = QStyle::SP_DialogHelpButton;
    switch (kind) {
    case BitBtnKind::Ok:
        picture = QStyle::SP_DialogOkButton;
        break;
    case BitBtnKind::Cancel:
        picture = QStyle::SP_DialogCancelButton;
        break;
    case BitBtnKind::Help:
        break;
    }
    button->setIcon(button->style()->standardIcon(picture, nullptr, button));
}
