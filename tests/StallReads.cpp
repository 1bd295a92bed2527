// Stands in for a network disk that stalls: loaded with LD_PRELOAD, it serves the header of
// every file whose path holds VISTARO_STALL (the read at its start), and holds every later read
// for VISTARO_STALL_SECONDS seconds, or for ever when that is not set; so it holds the listing
// of every folder whose path holds it.
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool Stalled(int fd)
{
    const char *pattern = getenv("VISTARO_STALL");
    if (!pattern || !*pattern)
        return false;
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0)
        return false;
    path[length] = '\0';
    return std::strstr(path, pattern) != nullptr;
}

void Stall()
{
    const char *seconds = getenv("VISTARO_STALL_SECONDS");
    if (seconds) {
        sleep(unsigned(std::atoi(seconds)));
        return;
    }
    for (;;)
        pause();
}

} // namespace

extern "C" ssize_t pread64(int fd, void *buffer, size_t count, off_t offset)
{
    using Read = ssize_t (*)(int, void *, size_t, off_t);
    static const auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "pread64"));
    if (offset != 0 && Stalled(fd))
        Stall();
    return next(fd, buffer, count, offset);
}

extern "C" ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    return pread64(fd, buffer, count, offset);
}

extern "C" dirent *readdir(DIR *dir)
{
    using Read = dirent *(*)(DIR *);
    static const auto next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "readdir"));
    if (Stalled(dirfd(dir)))
        Stall();
    return next(dir);
}
