/*
 * Derives the lookup by name, the dialog filter and the message text from the one PictureFormats
 * table, so a new row reaches all three.
 */
#include "platform/files/PictureFormats.h"

#include <iterator>

#include <QStringList>

const PictureFormat *FormatOf(QStringView name)
{
    // Only the ending is tested, so a file named just ".bmp" counts as a bitmap.
    for (const PictureFormat &format : PictureFormats) {
        if (name.endsWith(QLatin1String(format.Ext), Qt::CaseInsensitive))
            return &format;
    }
    return nullptr;
}

QString PatternOf(const QString &ext)
{
    return QLatin1Char('*') + ext;
}

QString FormatFilter()
{
    QStringList parts;
    for (const PictureFormat &format : PictureFormats)
        parts << QLatin1String(format.Kind) << PatternOf(QLatin1String(format.Ext));
    return parts.join(QLatin1Char('|'));
}

QString FormatNames()
{
    QString names;
    // The last name is joined with " or " and those between with ", ": three rows would read "a, b
    // or c".
    for (auto it = std::begin(PictureFormats); it != std::end(PictureFormats); ++it) {
        if (it != std::begin(PictureFormats))
            names += std::next(it) == std::end(PictureFormats) ? QStringLiteral(" or ")
                                                               : QStringLiteral(", ");
        names += QLatin1String(it->One) + QStringLiteral(" (") + QLatin1String(it->Ext)
                 + QLatin1Char(')');
    }
    return names;
}
