/*
 * Opens a name under a folder descriptor, lets only regular files through and reads their bytes.
 * The constructor settles state, size and identity once and keeps a descriptor only in the Open
 * state, so both readers and the destructor need test nothing but m_fd.
 */
#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

RegularFile::State KindOf(const struct stat &st)
{
    return S_ISREG(st.st_mode) ? RegularFile::State::Open : RegularFile::State::NotRegular;
}

// ENOTDIR counts as missing too: a path that runs through a plain file names nothing.
RegularFile::State Failure(int error)
{
    return error == ENOENT || error == ENOTDIR ? RegularFile::State::Missing
                                               : RegularFile::State::Unreadable;
}

} // namespace

RegularFile::RegularFile(const QByteArray &path) : RegularFile(AT_FDCWD, path) {}

RegularFile::RegularFile(int folder, const QByteArray &name, bool listedRegular)
{
    // The kind first: opening a FIFO releases a writer waiting on it, and opening a device can
    // act on it, so neither is ever opened.
    struct stat st {
    };
    if (!listedRegular) {
        if (::fstatat(folder, name.constData(), &st, 0) != 0) {
            m_state = Failure(errno);
            return;
        }
        if ((m_state = KindOf(st)) != State::Open)
            return;
    }
    // Again on the descriptor, in case the entry was swapped in between; without blocking, so
    // that a FIFO swapped in cannot hold the open.
    m_fd = ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_state = Failure(errno);
        return;
    }
    if (::fstat(m_fd, &st) != 0)
        m_state = State::Unreadable;
    else
        m_state = KindOf(st);
    if (m_state != State::Open) {
        ::close(m_fd);
        // Keeps the destructor from closing this number again, perhaps another file's by then.
        m_fd = -1;
        return;
    }
    m_size = st.st_size;
    const auto nanoseconds = [](const struct timespec &t) {
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    m_identity = {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                  nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// pread leaves the position that Read uses alone. An error gives -1 even after some bytes arrived.
qint64 RegularFile::ReadAt(char *into, qint64 length, qint64 offset) const
{
    if (m_fd < 0)
        return -1;
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(m_fd, into + got, size_t(length - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Continues where the last Read stopped: with max 4, a 10-byte file gives 4, 4, then 2 bytes.
// Reaching max also returns true, so a caller that must notice a longer file asks for one byte
// more than its limit. After a read error, bytes keeps what had arrived.
bool RegularFile::Read(QByteArray &bytes, qint64 max)
{
    if (m_fd < 0) {
        bytes.clear();
        return false;
    }
    bytes.resize(qsizetype(max));
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(m_fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            bytes.truncate(got);
            return n == 0;
        }
        got += n;
    }
    return true;
}
