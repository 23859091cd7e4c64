/* DOS attributes on a file system with permission bits: read-only is the
   absence of every write bit; the other attributes have no equivalent. */
#include "platform/platform.h"

#include <sys/stat.h>

#include "platform/linux/host_path.h"

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    char host[HOST_PATH_SIZE];
    struct stat info;
    mode_t mode;
    if (!ToHostPath(path, host, sizeof host) || stat(host, &info) != 0)
        return FALSE;
    mode = info.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        mode &= (mode_t)~(S_IWUSR | S_IWGRP | S_IWOTH);
    } else if (!(mode & S_IWUSR)) {
        mode_t mask = umask(0);
        umask(mask);
        mode |= (S_IWUSR | S_IWGRP | S_IWOTH) & ~mask;
    }
    return chmod(host, mode) == 0;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    char host[HOST_PATH_SIZE];
    struct stat info;
    DWORD attributes = 0;
    if (!ToHostPath(path, host, sizeof host) || stat(host, &info) != 0)
        return 0xFFFFFFFFu;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}
