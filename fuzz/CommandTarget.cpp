#include <QByteArrayList>
#include <QList>
#include <QStringList>

#include "fuzz/Targets.h"
#include "platform/files/ProgramStart.h"

QString FuzzCommand(QByteArrayView bytes)
{
    QList<QByteArray> fields = bytes.toByteArray().split('\0');
    // The picture's path as its bytes, which need not be UTF-8.
    const QByteArray path = fields.size() > 1 ? fields.takeLast() : QByteArray("car.bmp");
    QStringList words;
    for (const QByteArray &field : fields)
        words << QString::fromUtf8(field);
    // Browse never gives an empty program, and an empty word cannot be written in a command.
    if (words.front().isEmpty())
        return {};
    words.removeAll(QString());

    QStringList command;
    QByteArrayList expected;
    for (const QString &word : words) {
        command << QuotedProgramPath(word);
        expected << word.toUtf8();
    }
    expected << path;
    const QByteArrayList started = CommandLine(command.join(QLatin1Char(' ')), path);
    if (started != expected)
        return QStringLiteral("the words [%1] came back as [%2]")
            .arg(QString::fromUtf8(expected.join("] [")), QString::fromUtf8(started.join("] [")));
    return {};
}
