/*
 * Joins paths as text; an empty folder gives "/name".
 */
#include "platform/files/Paths.h"

QString JoinPath(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}
