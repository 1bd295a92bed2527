#include "platform/controls/Glyphs.h"

#include <QPixmap>

QIcon TwoImageIcon(const QString &picturePath)
{
    const QPixmap both(picturePath);
    const int half = both.width() / 2;
    QIcon icon;
    icon.addPixmap(both.copy(0, 0, half, both.height()), QIcon::Normal);
    icon.addPixmap(both.copy(half, 0, half, both.height()), QIcon::Disabled);
    return icon;
}

QCursor PictureCursor(const QString &picturePath)
{
    return QCursor(QPixmap(picturePath), 0, 0);
}
