// Preloaded into a program, stands in for the system's fsync as a disk that cannot sync its
// data: every call fails, as a disk that allocates late or has lost its connection reports.

#include <cerrno>

extern "C" int fsync(int)
{
    errno = EIO;
    return -1;
}
