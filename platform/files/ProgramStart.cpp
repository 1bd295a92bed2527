#include "platform/files/ProgramStart.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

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

// Runs the program that the first word names, the words as its argv, as
// QProcess::startDetached does: in a session of its own, with no parent to wait for it, since
// a child starts it in a grandchild and ends at once. QProcess takes its arguments as text,
// which cannot carry a name that is not UTF-8. Whether the program started comes back through
// a pipe that a successful exec closes.
bool StartDetached(const QByteArrayList &words)
{
    // All made before the fork: with other threads about, the child may only call what is
    // safe in a signal handler.
    std::vector<char *> argv;
    for (const QByteArray &word : words)
        argv.push_back(const_cast<char *>(word.constData()));
    argv.push_back(nullptr);
    struct sigaction standard {
    };
    standard.sa_handler = SIG_DFL;

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild > 0)
            ::_exit(0);
        if (grandchild == 0) {
            ::setsid();
            // Qt ignores it once it has started a process; the editor should not.
            ::sigaction(SIGPIPE, &standard, nullptr);
            ::execv(argv[0], argv.data());
        }
        const int error = errno;
        [[maybe_unused]] const ssize_t sent = ::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return false;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return got == 0;
}

} // namespace

QByteArrayList CommandLine(const QString &command, const QByteArray &lastArgument)
{
    QByteArrayList words;
    for (const QString &word : QProcess::splitCommand(command))
        words.append(QFile::encodeName(word));
    if (!words.isEmpty())
        words.append(lastArgument);
    return words;
}

int StartProgram(const QString &command, const QByteArray &lastArgument)
{
    QByteArrayList words = CommandLine(command, lastArgument);
    if (words.isEmpty())
        return 2;
    const QString program = QFile::decodeName(words.first());

    // The start only tells that it failed, so the reason is looked for first.
    QString path = program;
    if (!program.contains(QLatin1Char('/'))) {
        path = QStandardPaths::findExecutable(program);
        if (path.isEmpty())
            return 2;
    } else {
        const QFileInfo info(program);
        if (!QFileInfo(info.absolutePath()).isDir())
            return 3;
        if (!info.exists())
            return 2;
        if (!info.isExecutable())
            return 5;
    }

    words.first() = QFile::encodeName(path);
    if (StartDetached(words))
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
