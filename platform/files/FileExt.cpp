/*
 * The scan runs from the end, so "a/b.c/d" stops at the last slash and gives an empty text.
 */
#include "platform/files/FileExt.h"

QString ExtractFileExt(const QString &fileName)
{
    for (qsizetype i = fileName.size() - 1; i >= 0; --i) {
        const QChar c = fileName[i];
        if (c == QLatin1Char('.'))
            return fileName.mid(i);
        if (c == QLatin1Char('/') || c == QLatin1Char(':'))
            break;
    }
    return {};
}
