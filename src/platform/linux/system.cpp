/*
 * Small kernel calls: the module's own file name, the temporary folder,
 * short names, the system version, the last error and process exit.
 */
#include "platform/platform.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/host_path.h"
#include "platform/linux/last_error.h"
#include "platform/linux/window_system.h"

static DWORD lastError;

char **qelArguments;
int qelArgumentCount;
const char *qelStartedAs;

char **PlatformArguments(const char *commandLine, int *count)
{
    (void)commandLine;
    *count = qelArgumentCount;
    return qelArguments;
}

/* The error code of the layer's last failed call. */
DWORD GetLastError(void)
{
    return lastError;
}

/* Sets the error code that GetLastError reports. */
void SetLastError(DWORD error)
{
    lastError = error;
}

/* Maps the C library's error numbers onto the nearest platform codes. */
void SetLastErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case ENOTDIR: SetLastError(ERROR_PATH_NOT_FOUND); break;
    case EACCES:
    case EPERM: SetLastError(ERROR_ACCESS_DENIED); break;
    case ENOEXEC: SetLastError(ERROR_BAD_EXE_FORMAT); break;
    case ENOMEM: SetLastError(ERROR_NOT_ENOUGH_MEMORY); break;
    case ENAMETOOLONG: SetLastError(ERROR_FILENAME_EXCED_RANGE); break;
    case EMFILE:
    case ENFILE: SetLastError(ERROR_TOO_MANY_OPEN_FILES); break;
    default: SetLastError(ERROR_GEN_FAILURE); break;
    }
}

/* Copies text into buffer of size bytes, cut to fit and NUL-terminated.
   Returns the length copied, or size when it was cut (the last error then
   says the buffer was too small). */
static DWORD CopyCut(const char *text, LPSTR buffer, DWORD size)
{
    size_t length = strlen(text);
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (length + 1 > size) {
        memcpy(buffer, text, size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    memcpy(buffer, text, length + 1);
    return (DWORD)length;
}

/* The program's path as it was started, made absolute from the current
   folder: where /proc is not mounted (a container, a chroot). */
static ssize_t StartedPath(char *host, size_t size)
{
    const char *started = qelStartedAs;
    size_t at = 0;
    if (!started)
        return -1;
    if (started[0] != '/') {
        if (!getcwd(host, size - 2))
            return -1;
        at = strlen(host);
        host[at++] = '/';
        while (started[0] == '.' && started[1] == '/')
            started += 2;
    }
    if (at + strlen(started) >= size)
        return -1;
    strcpy(host + at, started);
    return (ssize_t)strlen(host);
}

/* The module path of the running executable; only our own module exists. */
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    (void)module;
    char host[HOST_PATH_SIZE];
    char path[HOST_PATH_SIZE];
    ssize_t length = readlink("/proc/self/exe", host, sizeof host - 1);
    if (length <= 0)
        length = StartedPath(host, sizeof host);
    if (length <= 0 || (size_t)length >= sizeof host - 1) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    host[length] = 0;
    if (!ToModulePath(host, path, sizeof path)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    return CopyCut(path, buffer, size);
}

/* TMPDIR when it is set to an absolute folder, else /tmp, as a module path
   ending in a backslash. Too small a buffer gets nothing, and the size it
   needs (with the NUL) is returned. */
DWORD GetTempPathA(DWORD size, LPSTR buffer)
{
    const char *folder = getenv("TMPDIR");
    char path[HOST_PATH_SIZE];
    size_t length;
    if (!folder || folder[0] != '/')
        folder = "/tmp";
    if (!ToModulePath(folder, path, sizeof path - 1)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    length = strlen(path);
    if (path[length - 1] != '\\') {
        path[length++] = '\\';
        path[length] = 0;
    }
    if (length + 1 > size || !buffer)
        return (DWORD)(length + 1);
    memcpy(buffer, path, length + 1);
    return (DWORD)length;
}

/* Linux has no short names: the short form of a path is the path itself.
   The two buffers may be the same. Too small a buffer gets nothing, and the
   size it needs (with the NUL) is returned. */
DWORD GetShortPathNameA(LPCSTR longPath, LPSTR shortPath, DWORD size)
{
    size_t length;
    if (!longPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    length = strlen(longPath);
    if (length + 1 > size || !shortPath)
        return (DWORD)(length + 1);
    memmove(shortPath, longPath, length + 1);
    return (DWORD)length;
}

/* An NT-like version record: platform 2, version 10.0. Fails when the
   record's size field is smaller than the record. */
BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

/* Ends the process with the code. The C library's exit runs the layer's
   exit handlers (the terminal is given back its mode and screen) and
   flushes buffered streams, so nothing written through stdio is lost. */
void ExitProcess(UINT exitCode)
{
    exit((int)exitCode);
}
