/* The run-time library's file operations; Windows takes module paths as they are. */
#include "platform/platform.h"

#include <direct.h>
#include <io.h>

FILE *PlatformOpenFile(const char *path, const char *mode)
{
    return fopen(path, mode);
}

int PlatformRemoveFile(const char *path)
{
    return _unlink(path);
}

int PlatformMakeFolder(const char *path)
{
    return _mkdir(path);
}

int PlatformPathExists(const char *path)
{
    return _access(path, 0) == 0;
}

int PlatformDriveDirectory(int drive, char *buffer, int size)
{
    return _getdcwd(drive, buffer, size) != 0;
}

int PlatformSetStreamTime(FILE *stream, uint32_t dosDateTime)
{
    FILETIME local;
    FILETIME universal;
    HANDLE file;
    if (fflush(stream) != 0)
        return 0;
    file = (HANDLE)_get_osfhandle(_fileno(stream));
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    if (!DosDateTimeToFileTime((WORD)(dosDateTime >> 16), (WORD)dosDateTime, &local) ||
        !LocalFileTimeToFileTime(&local, &universal))
        return 0;
    return SetFileTime(file, 0, 0, &universal) != 0;
}
