#pragma once

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

// A shell script of body, made executable.
inline QString WriteScript(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/sh\n" + body + '\n');
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A stand-in editor: a script that records its current directory and its arguments, each
// ended by a zero byte, into the file out. It writes that file whole at the end, so a reader
// never sees half of it.
inline QString WriteRecorder(const QString &path, const QString &out)
{
    const QByteArray to = out.toUtf8();
    return WriteScript(path, "{ printf '%s\\0' \"$(pwd -P)\" \"$@\"; } > '" + to + ".part' && mv '"
                                 + to + ".part' '" + to + "'");
}

// What the recorder wrote: its current directory, then its arguments, as their bytes.
inline QByteArrayList RecordedBytes(const QString &out)
{
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArrayList words = file.readAll().split('\0');
    words.removeLast(); // after the last zero
    return words;
}

// The same as text.
inline QStringList Recorded(const QString &out)
{
    QStringList words;
    for (const QByteArray &word : RecordedBytes(out))
        words << QString::fromUtf8(word);
    return words;
}

// Puts folder in front of PATH while alive.
class PathPrefix
{
public:
    explicit PathPrefix(const QString &folder) : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_old);
    }
    ~PathPrefix() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};
