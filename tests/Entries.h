#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "Sandbox.h"

// Makes the entries of a fixture folder from short patterns, one an entry:
//   "name"        a 20 x 20 picture (an icon for ".ico", else a bitmap)
//   "name@WxH"    a picture of that size
//   "name!"       a file that is not a picture
//   "name/"       a folder
//   "name|"       a FIFO
//   "name>target" a symbolic link
inline void MakeEntries(const Sandbox &sandbox, const QStringList &patterns)
{
    static const QRegularExpression sized(QStringLiteral("^(.*)@(\\d+)x(\\d+)$"));
    for (const QString &pattern : patterns) {
        bool ok = true;
        if (pattern.contains(QLatin1Char('>'))) {
            ok =
                ::symlink(QFile::encodeName(pattern.section(QLatin1Char('>'), 1)).constData(),
                          QFile::encodeName(sandbox.PathOf(pattern.section(QLatin1Char('>'), 0, 0)))
                              .constData())
                == 0;
        } else if (pattern.endsWith(QLatin1Char('/'))) {
            ok = QDir(sandbox.Path()).mkdir(pattern.chopped(1));
        } else if (pattern.endsWith(QLatin1Char('|'))) {
            ok = ::mkfifo(QFile::encodeName(sandbox.PathOf(pattern.chopped(1))).constData(), 0600)
                 == 0;
        } else if (pattern.endsWith(QLatin1Char('!'))) {
            sandbox.Picture(pattern.chopped(1), QSize());
        } else {
            QString name = pattern;
            QSize size(20, 20);
            if (const QRegularExpressionMatch m = sized.match(pattern); m.hasMatch()) {
                name = m.captured(1);
                size = QSize(m.captured(2).toInt(), m.captured(3).toInt());
            }
            const bool icon = name.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive);
            sandbox.Picture(name, size, Qt::darkCyan, icon ? "ICO" : "BMP");
        }
        if (!ok)
            qFatal("cannot make %s", qPrintable(pattern));
    }
}

// Makes a file whose stored name is the given bytes, which need not be UTF-8, holding a copy
// of another file (or nothing). QDir cannot list such a name, so the caller removes it.
inline QByteArray MakeRawFile(const Sandbox &sandbox, const QByteArray &name,
                              const QString &copyOf = QString())
{
    const QByteArray path = QFile::encodeName(sandbox.Path()) + '/' + name;
    QByteArray bytes;
    if (!copyOf.isEmpty()) {
        QFile source(copyOf);
        if (!source.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(copyOf));
        bytes = source.readAll();
    }
    FILE *file = std::fopen(path.constData(), "wb");
    if (!file || std::fwrite(bytes.constData(), 1, bytes.size(), file) != size_t(bytes.size()))
        qFatal("cannot write %s", path.constData());
    std::fclose(file);
    return path;
}

// Pictures whose stored names are the given bytes, each of a size of its own, removed when it
// ends, which the sandbox cannot do for a name that is not UTF-8.
class RawPictures
{
public:
    RawPictures(const Sandbox &sandbox, const QList<std::pair<QByteArray, QSize>> &pictures)
    {
        for (const auto &[name, size] : pictures) {
            const QString made = sandbox.Picture(QStringLiteral("made.bmp"), size);
            m_paths << MakeRawFile(sandbox, name, made);
            QFile::remove(made);
        }
    }
    ~RawPictures()
    {
        for (const QByteArray &path : std::as_const(m_paths))
            ::unlink(path.constData());
    }
    RawPictures(const RawPictures &) = delete;
    RawPictures &operator=(const RawPictures &) = delete;

    // The full path of each, as the system names it.
    const QByteArrayList &Paths() const { return m_paths; }

private:
    QByteArrayList m_paths;
};

// Names as old disks hold them, in a single-byte code page ("caf\xe9.bmp", Latin-1) or of bytes
// that are never UTF-8, and, as decoys, files whose UTF-8 names are what those show as; each
// picture of a size of its own.
inline QList<std::pair<QByteArray, QSize>> NamesNotUtf8()
{
    return {{"caf\xe9.bmp", {20, 20}},
            {"\xff\xfe.bmp", {30, 12}},
            {QStringLiteral("caf\uFFFD.bmp").toUtf8(), {7, 7}},
            {QStringLiteral("\uFFFD\uFFFD.bmp").toUtf8(), {9, 5}}};
}
