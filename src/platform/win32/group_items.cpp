#include "platform/platform.h"

#include <string.h>

enum { ITEM_WAIT_STEPS = 20, ITEM_WAIT_STEP_MS = 100 };

/* Characters no file name holds: a server maps them its own way. */
static const char notInNames[] = "\\/:*?\"<>|";

/* 1 when the program menu of that folder has the item's shortcut. */
static int ShortcutIn(int folder, const char *group, const char *title)
{
    char path[MAX_PATH];
    if (!SHGetSpecialFolderPathA(0, path, folder, FALSE))
        return 0;
    if (strlen(path) + strlen(group) + strlen(title) + 7 > sizeof path)
        return 0;
    strcat(path, "\\");
    strcat(path, group);
    strcat(path, "\\");
    strcat(path, title);
    strcat(path, ".lnk");
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

int PlatformGroupItemMade(const char *group, const char *title)
{
    char programs[MAX_PATH];
    /* where the menu cannot be found or a name cannot be a file's, the
       server's answer stands */
    if (strpbrk(group, notInNames) || strpbrk(title, notInNames) ||
        !SHGetSpecialFolderPathA(0, programs, CSIDL_PROGRAMS, FALSE))
        return 1;
    /* the server may write the shortcut a moment after it answers */
    for (int wait = 0; wait < ITEM_WAIT_STEPS; wait++) {
        if (ShortcutIn(CSIDL_PROGRAMS, group, title) || ShortcutIn(CSIDL_COMMON_PROGRAMS, group, title))
            return 1;
        Sleep(ITEM_WAIT_STEP_MS);
    }
    return 0;
}
