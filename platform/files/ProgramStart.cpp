/*
 * Splits a command into words, starts the program they name and maps a failure to an error number.
 * StartProgram takes its words from CommandLine and checks the path before the start; the file's
 * first bytes are read only after a failed one. QuotedProgramPath writes a path so that the
 * splitting reads it back as one word.
 */
#include "platform/files/ProgramStart.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

// An executable's first bytes: a binary or a script that names its interpreter.
bool LooksLikeProgram(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.startsWith("\177ELF") || head.startsWith("#!");
}

} // namespace

QStringList CommandLine(const QString &command, const QString &lastArgument)
{
    QStringList words = QProcess::splitCommand(command);
    // Otherwise the argument alone would become the program's name.
    if (!words.isEmpty())
        words.append(lastArgument);
    return words;
}

int StartProgram(const QString &command, const QString &lastArgument)
{
    QStringList words = CommandLine(command, lastArgument);
    if (words.isEmpty())
        return 2;
    const QString program = words.takeFirst();

    // The start only tells that it failed, so the reason is looked for first.
    QString path = program;
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return 2;
    } else {
        const QFileInfo info(program);
        // Tested before the file, since a missing folder also makes exists() false and would give
        // 2.
        if (!QFileInfo(info.absolutePath()).isDir())
            return 3;
        if (!info.exists())
            return 2;
        if (!info.isExecutable())
            return 5;
    }

    QProcess process;
    process.setProgram(path);
    process.setArguments(words);
    if (process.startDetached())
        return 0;
    return LooksLikeProgram(path) ? 31 : 11;
}

QString QuotedProgramPath(const QString &path)
{
    const bool plain = std::none_of(path.cbegin(), path.cend(),
                                    [](QChar c) { return c.isSpace() || c == QLatin1Char('"'); });
    if (plain)
        return path;
    QString quoted = path;
    // Inside the outer quotes three quotes read as one, so a"b becomes "a"""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
