#include "platform/files/WholeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

bool WriteAt(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Replaces the file's content, old, by out. Nothing is truncated first: out goes over old, the
// file is shortened only at the end, and on any failure old is written back, which fits where
// it was.
bool WriteInPlace(const QByteArray &path, const QByteArray &old, const QByteArray &out)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {
    };
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool written = regular && WriteAt(fd, out)
                         && (out.size() >= old.size() || ::ftruncate(fd, out.size()) == 0)
                         // A disk that allocates late may only tell here that it is full.
                         && ::fsync(fd) == 0;
    // The old bytes put back as far as the disk lets them: the error is raised either way.
    if (!written && regular && WriteAt(fd, old) && ::ftruncate(fd, old.size()) == 0)
        ::fsync(fd);
    return ::close(fd) == 0 && written;
}

// Removes a new file that did not take the old one's place. One given to another user is taken
// back first: in a folder with the sticky bit, only its owner may remove it.
void Discard(const QByteArray &temporary)
{
    [[maybe_unused]] const int mine = ::lchown(temporary.constData(), ::geteuid(), ::getegid());
    ::unlink(temporary.constData());
}

// InPlace: no new file can take the old one's place, or keep its owner: the old one is to be
// written in place.
enum class Replaced { Yes, No, InPlace };

// A new file beside path, holding out, with the old file's owner, group and mode (or what a
// new file gets when there is none), replaces it once every byte of it is written and synced.
Replaced ReplaceByNewFile(const QByteArray &path, const struct stat *old, const QByteArray &out)
{
    QByteArray temporary;
    int fd = -1;
    // A name of its own, made with the permissions that the umask gives a new file.
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temporary = path + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Replaced::InPlace;
    // A user may give a file only to themselves and their own groups, so another user's file,
    // or one of a group not the writer's, would change hands. The mode after the owner, whose
    // change clears the set-ID bits.
    if (old
        && (::fchown(fd, old->st_uid, old->st_gid) != 0
            || ::fchmod(fd, old->st_mode & 07777) != 0)) {
        ::close(fd);
        Discard(temporary);
        return Replaced::InPlace;
    }
    bool written = WriteAt(fd, out) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written) {
        Discard(temporary);
        return Replaced::No;
    }
    // Another user's file in a folder with the sticky bit (as /tmp) may not be replaced, nor a
    // file that is a mount point of its own.
    if (::rename(temporary.constData(), path.constData()) != 0) {
        Discard(temporary);
        return old ? Replaced::InPlace : Replaced::No;
    }
    // The replacement lasts only once the folder is on the disk too.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).path());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Replaced::No;
    const bool synced = ::fsync(dir) == 0;
    return ::close(dir) == 0 && synced ? Replaced::Yes : Replaced::No;
}

// Where the content goes: the file that a symbolic link names.
QByteArray TargetOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return QFile::encodeName(info.canonicalFilePath());
    return QFile::encodeName(info.isSymLink() ? info.symLinkTarget() : path);
}

} // namespace

bool WriteWhole(const QString &path, const QByteArray *old, const QByteArray &content)
{
    const QByteArray target = TargetOf(path);
    struct stat st {
    };
    if (old) {
        if (::stat(target.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        // A replacement would leave the other names with the old content.
        if (st.st_nlink > 1)
            return WriteInPlace(target, *old, content);
        // A file its user may not write is not replaced either.
        if (::access(target.constData(), W_OK) != 0)
            return false;
    }
    switch (ReplaceByNewFile(target, old ? &st : nullptr, content)) {
    case Replaced::Yes:
        return true;
    case Replaced::No:
        return false;
    case Replaced::InPlace:
        // As in a folder that is not writable: a writable file still gets written, if not
        // atomically.
        return old && WriteInPlace(target, *old, content);
    }
    return false;
}
