#pragma once

#include <QByteArray>

// What tells one file, and one version of it, from another: a file rewritten in place keeps
// its device and inode, but not its modification and change times.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;

    bool operator==(const FileIdentity &) const = default;
};

// A file opened for reading only if it is a regular file (after following links): a FIFO or a
// device named like one is never opened, and its kind is checked again on the open descriptor.
// Closed when destroyed. Safe to use from any thread, one object per thread.
class RegularFile
{
public:
    enum class State { Open, Missing, NotRegular, Unreadable };

    // path as the system names the file: its bytes.
    explicit RegularFile(const QByteArray &path);
    // The file name in the folder open as folder (AT_FDCWD: name is a path). When the folder's
    // listing has found it a regular file already, it is not looked at again before the open.
    RegularFile(int folder, const QByteArray &name, bool listedRegular = false);
    ~RegularFile();

    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    State Status() const { return m_state; }
    bool IsOpen() const { return m_state == State::Open; }
    int Descriptor() const { return m_fd; }
    // The size as the file was opened.
    qint64 Size() const { return m_size; }
    // The open file's identity, as fstat found it when it was opened.
    const FileIdentity &Identity() const { return m_identity; }

    // Up to max bytes from where reading stands, fewer at the end of the file; false on an
    // error of the read.
    bool Read(QByteArray &bytes, qint64 max);
    // Up to length bytes from offset on, fewer at the end of the file, wherever reading
    // stands; -1 on an error of the read.
    qint64 ReadAt(char *into, qint64 length, qint64 offset) const;

private:
    int m_fd = -1;
    State m_state = State::Unreadable;
    qint64 m_size = 0;
    FileIdentity m_identity;
};
