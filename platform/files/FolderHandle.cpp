/*
 * Keeps an O_PATH descriptor, which serves lookups by name but cannot list the folder.
 */
#include "platform/files/FolderHandle.h"

#include <fcntl.h>
#include <unistd.h>

// m_path must stay declared before m_fd, because the open reads it.
FolderHandle::FolderHandle(QByteArray path)
    : m_path(std::move(path)),
      m_fd(::open(m_path.isEmpty() ? "." : m_path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
{
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray FolderHandle::PathOf(const QByteArray &name) const
{
    if (m_path.isEmpty())
        return name;
    return m_path.endsWith('/') ? m_path + name : m_path + '/' + name;
}
