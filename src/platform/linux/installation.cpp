/* What an installation asks of its folder besides files: a lock held
   while it runs. */
#include "platform/platform.h"

#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/host_path.h"

static int lockFd = -1;

int PlatformLockFolder(const char *folder, int waitSeconds)
{
    char host[HOST_PATH_SIZE];
    PlatformUnlockFolder();
    int fd = ToHostPath(folder[0] ? folder : ".", host, sizeof host) ? open(host, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    if (fd < 0)
        return -1;
    struct timespec pause = {0, 50 * 1000 * 1000};
    for (long waited = 0; flock(fd, LOCK_EX | LOCK_NB) != 0; waited += 50) {
        if (errno != EWOULDBLOCK || waited >= waitSeconds * 1000L) {
            int busy = errno == EWOULDBLOCK;
            close(fd);
            return busy ? 0 : -1;
        }
        nanosleep(&pause, 0);
        /* a signal meanwhile ends the wait, and the run */
        PlatformCheckInterrupt();
    }
    lockFd = fd;
    return 1;
}

void PlatformUnlockFolder()
{
    if (lockFd >= 0)
        close(lockFd);
    lockFd = -1;
}

int PlatformFreeSpace(const char *folder, uint64_t *bytes)
{
    char host[HOST_PATH_SIZE];
    struct statvfs volume;
    if (!ToHostPath(folder, host, sizeof host) || statvfs(host, &volume) != 0)
        return 0;
    /* what this user may fill: root's reserve is not counted */
    *bytes = (uint64_t)volume.f_bavail * volume.f_frsize;
    return 1;
}

int PlatformOwnsFile(const char *path)
{
    char host[HOST_PATH_SIZE];
    struct stat info;
    if (!ToHostPath(path, host, sizeof host) || fstatat(AT_FDCWD, host, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    /* nor one anybody may write */
    return !S_ISLNK(info.st_mode) && (info.st_uid == geteuid() || info.st_uid == 0) && !(info.st_mode & S_IWOTH);
}
