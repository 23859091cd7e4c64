/* The run-time library's file operations on module paths. */
#include "platform/platform.h"

#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/host_path.h"

FILE *PlatformOpenFile(const char *path, const char *mode)
{
    char host[HOST_PATH_SIZE];
    if (!ToHostPath(path, host, sizeof host)) {
        errno = ENAMETOOLONG;
        return 0;
    }
    return fopen(host, mode);
}

int PlatformRemoveFile(const char *path)
{
    char host[HOST_PATH_SIZE];
    struct stat info;
    if (!ToHostPath(path, host, sizeof host)) {
        errno = ENAMETOOLONG;
        return -1;
    }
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
    if (size <= 0 || !getcwd(host, sizeof host))
        return 0;
    return ToModulePath(host, buffer, (size_t)size);
}

/* A DOS date and time as local calendar time. */
static time_t DosToTime(uint32_t dosDateTime)
{
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = (int)((dosDateTime >> 25) & 0x7F) + 80;
    t.tm_mon = (int)((dosDateTime >> 21) & 0x0F) - 1;
    t.tm_mday = (int)((dosDateTime >> 16) & 0x1F);
    t.tm_hour = (int)((dosDateTime >> 11) & 0x1F);
    t.tm_min = (int)((dosDateTime >> 5) & 0x3F);
    t.tm_sec = (int)(dosDateTime & 0x1F) * 2;
    t.tm_isdst = -1;
    return mktime(&t);
}

int PlatformSetStreamTime(FILE *stream, uint32_t dosDateTime)
{
    struct timespec times[2];
    if (fflush(stream) != 0)
        return 0;
    times[0].tv_sec = time(0);
    times[0].tv_nsec = 0;
    times[1].tv_sec = DosToTime(dosDateTime);
    times[1].tv_nsec = 0;
    return futimens(fileno(stream), times) == 0;
}
