/* Folders and the program's own file removed, for the uninstaller. */
#include "platform/platform.h"

#include <string.h>
#include <unistd.h>

#include "platform/linux/host_path.h"

int PlatformRemoveFolder(const char *path)
{
    char host[HOST_PATH_SIZE];
    if (!ToHostPath(path, host, sizeof host) || !host[0]) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return rmdir(host);
}

/* A running program's file can go at once: the system keeps its contents
   until the process ends. */
int PlatformRemoveProgram(const char *path, int folderLevels)
{
    char host[HOST_PATH_SIZE];
    if (!ToHostPath(path, host, sizeof host) || unlink(host) != 0)
        return 0;
    for (int level = 0; level < folderLevels; level++) {
        char *slash = strrchr(host, '/');
        if (!slash || slash == host)
            break;
        *slash = 0;
        if (rmdir(host) != 0)
            break;
    }
    return 1;
}

int PlatformFinishProgramRemoval(const char *commandLine)
{
    (void)commandLine;
    return 0;
}
