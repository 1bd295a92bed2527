#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One input written to a file of its own on a memory file system, removed when destroyed: the
// code under test reads files by name, and the fuzzer writes one input after another.
class ScratchFile
{
public:
    ScratchFile(const QString &suffix, QByteArrayView bytes);
    ~ScratchFile();

    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;

    const QString &Path() const { return m_path; }
    // What the file holds now, or an empty array when it cannot be read.
    QByteArray Bytes() const;

private:
    QString m_path;
};
