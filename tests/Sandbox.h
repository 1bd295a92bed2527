#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

// A file's bytes, or marker when it cannot be read.
inline QByteArray ReadAll(const QString &path, const QByteArray &marker = "<unreadable>")
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : marker;
}

// A temporary folder that is the current directory while it lives (cells open their pictures
// by bare name from there) and makes pictures of known size and colour.
class Sandbox
{
public:
    Sandbox() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~Sandbox() { QDir::setCurrent(m_previous); }

    QString Path() const { return m_dir.path(); }
    QString PathOf(const QString &name) const { return m_dir.filePath(name); }

    // An invalid size writes a file that is not a picture.
    QString Picture(const QString &name, QSize size, QColor colour = Qt::darkCyan,
                    const char *format = "BMP") const
    {
        if (!size.isValid())
            return File(name, "this is not a picture");
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = PathOf(name);
        if (!image.save(path, format))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QString File(const QString &name, const QByteArray &bytes) const
    {
        QFile file(PathOf(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
