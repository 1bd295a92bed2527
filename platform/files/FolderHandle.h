#pragma once

#include <QByteArray>

// A folder kept open while its files are read by name through its descriptor: one lookup of
// the folder's path for all of them, and the same folder even when its path is renamed.
// Safe to read from any thread once made.
class FolderHandle
{
public:
    // The folder at path, as the system's bytes; not open when it cannot be.
    explicit FolderHandle(QByteArray path);
    ~FolderHandle();

    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    int Descriptor() const { return m_fd; }
    const QByteArray &Path() const { return m_path; }
    // The path of a file in it, for messages.
    QByteArray PathOf(const QByteArray &name) const;

private:
    const QByteArray m_path;
    const int m_fd;
};
