/*
 * Checks that words quoted one by one with QuotedProgramPath and joined by spaces come back from
 * CommandLine unchanged, with the picture's path as the last word.
 */
#include <QList>
#include <QStringList>

#include "fuzz/Targets.h"
#include "platform/files/ProgramStart.h"

QString FuzzCommand(QByteArrayView bytes)
{
    QList<QByteArray> fields = bytes.toByteArray().split('\0');
    // takeLast also removes the path from the fields, so the loop below sees only words: gimp, -n
    // and a.bmp give two words and a path. Input without a zero byte is all program.
    const QString path =
        fields.size() > 1 ? QString::fromUtf8(fields.takeLast()) : QStringLiteral("car.bmp");
    QStringList words;
    for (const QByteArray &field : fields)
        words << QString::fromUtf8(field);
    // Browse never gives an empty program, and an empty word cannot be written in a command.
    if (words.front().isEmpty())
        return {};
    words.removeAll(QString());

    QStringList command;
    for (const QString &word : words)
        command << QuotedProgramPath(word);
    const QStringList expected = words + QStringList{path};
    const QStringList started = CommandLine(command.join(QLatin1Char(' ')), path);
    if (started != expected)
        return QStringLiteral("the words [%1] came back as [%2]")
            .arg(expected.join(QStringLiteral("] [")), started.join(QStringLiteral("] [")));
    return {};
}
