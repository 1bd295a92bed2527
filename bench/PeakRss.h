#pragma once

#include <QFile>
#include <QString>

// The peak resident memory of a process, from /proc ("self" for this one), or -1. Not
// getrusage's: a child started by fork and exec reports at least its parent's resident memory
// at the fork.
inline qint64 PeakRss(const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}
