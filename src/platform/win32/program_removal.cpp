/*
 * Folders and the program's own file removed, for the uninstaller. Windows
 * keeps a running program's file: a copy in the temporary folder waits for
 * the uninstaller's process to end, removes its file and the folders that
 * leaves empty, and goes itself when it ends: it runs from a file opened
 * to be deleted when its last handle closes, which it holds.
 */
#include "platform/platform.h"

#include <stdlib.h>
#include <string.h>

/* The copy's command line: the switch, the folder count, the handle of
   the uninstaller's process, the path. */
static const char removalSwitch[] = "/QEL-REMOVE-PROGRAM=";

/* A file that is no longer in use may still be mapped a moment after its
   process has ended. */
enum { DELETE_TRIES = 20, DELETE_STEP = 50 };

int PlatformRemoveFolder(const char *path)
{
    if (RemoveDirectoryA(path))
        return 0;
    errno = GetLastError() == ERROR_DIR_NOT_EMPTY ? ENOTEMPTY : EACCES;
    return -1;
}

int PlatformRemoveProgram(const char *path, int folderLevels)
{
    char folder[PLATFORM_PATH_SIZE];
    char copy[PLATFORM_PATH_SIZE];
    static char line[3 * PLATFORM_PATH_SIZE + 64];
    DWORD length = GetTempPathA(MAX_PATH, folder);
    if (!length || length >= MAX_PATH || strlen(path) >= PLATFORM_PATH_SIZE || !GetTempFileNameA(folder, "qel", 0, copy))
        return 0;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, 0, TRUE};
    HANDLE self = INVALID_HANDLE_VALUE, waited = 0;
    if (CopyFileA(path, copy, FALSE))
        self = CreateFileA(copy, GENERIC_READ | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherited, OPEN_EXISTING,
                           FILE_FLAG_DELETE_ON_CLOSE, 0);
    if (self == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &waited, SYNCHRONIZE, TRUE, 0)) {
        if (self != INVALID_HANDLE_VALUE)
            CloseHandle(self);
        DeleteFileA(copy);
        return 0;
    }
    char levels[2] = {(char)('0' + (folderLevels > 9 ? 9 : folderLevels < 0 ? 0 : folderLevels)), 0};
    char handle[16];
    _ultoa((unsigned long)(ULONG_PTR)waited, handle, 10);
    strcpy(line, "\"");
    strcat(line, copy);
    strcat(line, "\" ");
    strcat(line, removalSwitch);
    strcat(line, levels);
    strcat(line, ",");
    strcat(line, handle);
    strcat(line, ",\"");
    strcat(line, path);
    strcat(line, "\"");
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    int started = CreateProcessA(copy, line, 0, 0, TRUE, 0, 0, folder, &startup, &process) != 0;
    /* the copy holds both now; without it, closing the file removes it */
    CloseHandle(waited);
    CloseHandle(self);
    if (!started)
        return 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 1;
}

int PlatformFinishProgramRemoval(const char *commandLine)
{
    char path[PLATFORM_PATH_SIZE];
    while (*commandLine == ' ' || *commandLine == '\t')
        commandLine++;
    size_t length = sizeof removalSwitch - 1;
    /* the module wrote the switch itself, in this very form */
    if (strncmp(commandLine, removalSwitch, length) != 0)
        return 0;
    char *p = (char *)commandLine + length;
    int levels = *p >= '0' && *p <= '9' ? *p++ - '0' : 0;
    if (*p++ != ',')
        return 1;
    HANDLE uninstaller = (HANDLE)(ULONG_PTR)strtoul(p, &p, 10);
    if (*p++ != ',' || *p++ != '"')
        return 1;
    const char *end = strchr(p, '"');
    if (!end || (size_t)(end - p) >= sizeof path)
        return 1;
    memcpy(path, p, (size_t)(end - p));
    path[end - p] = 0;
    WaitForSingleObject(uninstaller, INFINITE);
    CloseHandle(uninstaller);
    for (int i = 0; i < DELETE_TRIES && !DeleteFileA(path) && GetLastError() != ERROR_FILE_NOT_FOUND; i++)
        Sleep(DELETE_STEP);
    for (int level = 0; level < levels; level++) {
        char *slash = strrchr(path, '\\');
        if (!slash || slash - path < 3)
            break;
        *slash = 0;
        if (!RemoveDirectoryA(path))
            break;
    }
    /* where a running program's file outlives its last handle, the next
       restart takes it */
    char self[PLATFORM_PATH_SIZE];
    DWORD got = GetModuleFileNameA(0, self, PLATFORM_PATH_SIZE);
    if (got && got < PLATFORM_PATH_SIZE)
        MoveFileExA(self, 0, MOVEFILE_DELAY_UNTIL_REBOOT);
    return 1;
}
