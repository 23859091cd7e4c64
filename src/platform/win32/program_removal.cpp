/*
 * Folders and the program's own file removed, for the uninstaller. Windows
 * keeps a running program's file: a copy in the temporary folder removes it
 * once the uninstaller has ended, and goes itself at the next restart.
 */
#include "platform/platform.h"

#include <string.h>


/* The copy's command line: the switch, the folder count, the path. */
static const char removalSwitch[] = "/QEL-REMOVE-PROGRAM=";

enum { WAIT_TRIES = 100, WAIT_STEP = 100 };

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
    if (!CopyFileA(path, copy, FALSE)) {
        DeleteFileA(copy);
        return 0;
    }
    char levels[2] = {(char)('0' + (folderLevels > 9 ? 9 : folderLevels < 0 ? 0 : folderLevels)), 0};
    strcpy(line, "\"");
    strcat(line, copy);
    strcat(line, "\" ");
    strcat(line, removalSwitch);
    strcat(line, levels);
    strcat(line, ",\"");
    strcat(line, path);
    strcat(line, "\"");
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessA(copy, line, 0, 0, FALSE, 0, 0, folder, &startup, &process)) {
        DeleteFileA(copy);
        return 0;
    }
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
    const char *p = commandLine + length;
    int levels = *p >= '0' && *p <= '9' ? *p++ - '0' : 0;
    if (*p++ != ',' || *p++ != '"')
        return 1;
    const char *end = strchr(p, '"');
    if (!end || (size_t)(end - p) >= sizeof path)
        return 1;
    memcpy(path, p, (size_t)(end - p));
    path[end - p] = 0;
    /* the uninstaller ends right after starting this copy: give it time */
    for (int i = 0; i < WAIT_TRIES && !DeleteFileA(path); i++)
        Sleep(WAIT_STEP);
    for (int level = 0; level < levels; level++) {
        char *slash = strrchr(path, '\\');
        if (!slash || slash - path < 3)
            break;
        *slash = 0;
        if (!RemoveDirectoryA(path))
            break;
    }
    char self[PLATFORM_PATH_SIZE];
    DWORD got = GetModuleFileNameA(0, self, PLATFORM_PATH_SIZE);
    if (got && got < PLATFORM_PATH_SIZE)
        MoveFileExA(self, 0, MOVEFILE_DELAY_UNTIL_REBOOT);
    return 1;
}
