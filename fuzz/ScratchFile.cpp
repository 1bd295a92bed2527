/*
 * Keeps one input on disk for the life of the object, in /dev/shm when that is writable and in the
 * temporary folder otherwise.
 */
#include "fuzz/ScratchFile.h"

#include <unistd.h>

#include <QDir>
#include <QFile>

namespace {

QString ScratchFolder()
{
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
}

} // namespace

// The process id keeps fuzzers running side by side apart; within one process, two live objects
// with the same suffix would share a file.
ScratchFile::ScratchFile(const QString &suffix, QByteArrayView bytes)
    : m_path(
        QStringLiteral("%1/vistaro-fuzz-%2.%3").arg(ScratchFolder()).arg(::getpid()).arg(suffix))
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes.data(), bytes.size()) != bytes.size())
        qFatal("cannot write %s", qPrintable(m_path));
}

ScratchFile::~ScratchFile()
{
    QFile::remove(m_path);
}

QByteArray ScratchFile::Bytes() const
{
    QFile file(m_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
