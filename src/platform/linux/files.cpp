/* The run-time library's file operations on module paths. */
#include "platform/platform.h"

#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/host_path.h"

FILE *PlatformOpenFile(const char *path, const char *mode)
{
    char host[HOST_PATH_SIZE];
    if (!ToHostPath(path, host, sizeof host)) {
        errno = ENAMETOOLONG;
        return 0;
    }
    /* "x": a new file only, read and written; nothing that is there is
       opened, a link neither */
    return fopen(host, mode[0] == 'x' ? "w+bx" : mode);
}

/* long has 64 bits on the Linux systems built for, where fseek and ftell
   are what fseeko and ftello are, and the module imports two names less */
#if LONG_MAX > 0x7FFFFFFF
int PlatformSeek(FILE *stream, int64_t offset, int origin)
{
    return fseek(stream, (long)offset, origin);
}

int64_t PlatformTell(FILE *stream)
{
    return ftell(stream);
}
#else
int PlatformSeek(FILE *stream, int64_t offset, int origin)
{
    return fseeko(stream, (off_t)offset, origin);
}

int64_t PlatformTell(FILE *stream)
{
    return (int64_t)ftello(stream);
}
#endif

/* By the stream, which a stream in memory (the tests') has too. */
int64_t PlatformFileLength(FILE *stream)
{
    int64_t here = PlatformTell(stream);
    PlatformSeek(stream, 0, SEEK_END);
    int64_t length = PlatformTell(stream);
    PlatformSeek(stream, here, SEEK_SET);
    return length;
}

int PlatformRemoveFile(const char *path)
{
    char host[HOST_PATH_SIZE];
    struct stat info;
    if (!ToHostPath(path, host, sizeof host)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // stat follows links, so a link to a folder is refused too, though unlink would remove just
    // the link.
    if (stat(host, &info) == 0 && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    return unlink(host);
}

int PlatformMakeFolder(const char *path)
{
    char host[HOST_PATH_SIZE];
    if (!ToHostPath(path, host, sizeof host)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    if (host[0] == 0) {
        errno = ENOENT;
        return -1;
    }
    // The umask clears bits from this mode: 022 leaves 0755.
    return mkdir(host, 0777);
}

int PlatformPathExists(const char *path)
{
    char host[HOST_PATH_SIZE];
    if (!ToHostPath(path, host, sizeof host) || host[0] == 0)
        return 0;
    return access(host, F_OK) == 0;
}

int PlatformDriveDirectory(int drive, char *buffer, int size)
{
    char host[HOST_PATH_SIZE];
    (void)drive;
    // A negative size must stop here: cast to size_t below, it would become huge.
    if (size <= 0 || !getcwd(host, sizeof host))
        return 0;
    return ToModulePath(host, buffer, (size_t)size);
}
