#include "platform/files/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>

RegularFile::RegularFile(const QString &path)
{
    // Without blocking, so that a FIFO opens at once; its kind is checked right after.
    m_fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0) {
        m_state = errno == ENOENT || errno == ENOTDIR ? State::Missing : State::Unreadable;
        return;
    }
    struct stat st {
    };
    if (::fstat(m_fd, &st) != 0)
        m_state = State::Unreadable;
    else if (!S_ISREG(st.st_mode))
        m_state = State::NotRegular;
    else
        m_state = State::Open;
    if (m_state != State::Open) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = st.st_size;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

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
