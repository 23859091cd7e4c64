#include "platform/platform.h"

#include <string.h>

enum { ITEM_WAIT_STEPS = 20, ITEM_WAIT_STEP_MS = 100 };

/* Characters no file name holds: a server maps them its own way. */
static const char notInNames[] = "\\/:*?\"<>|";

/* The path of the item's shortcut in the program menu of that folder
   (empty when it would not fit a path, so that it is never found); 0 when
   the menu cannot be found. */
static int ShortcutPath(int folder, const char *group, const char *title, char *path)
{
    if (!SHGetSpecialFolderPathA(0, path, folder, FALSE))
        return 0;
    if (strlen(path) + strlen(group) + strlen(title) + 7 > MAX_PATH) {
        path[0] = 0;
        return 1;
    }
    strcat(path, "\\");
    strcat(path, group);
    strcat(path, "\\");
    strcat(path, title);
    strcat(path, ".lnk");
    return 1;
}

static int Exists(const char *path)
{
    return path[0] && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

int PlatformGroupItemMade(const char *group, const char *title)
{
    char mine[MAX_PATH], everyone[MAX_PATH];
    /* where the menu cannot be found or a name cannot be a file's, the
       server's answer stands */
    if (strpbrk(group, notInNames) || strpbrk(title, notInNames) ||
        !ShortcutPath(CSIDL_PROGRAMS, group, title, mine))
        return 1;
    int common = ShortcutPath(CSIDL_COMMON_PROGRAMS, group, title, everyone);
    /* the server may write the shortcut a moment after it answers */
    for (int wait = 0; wait < ITEM_WAIT_STEPS; wait++) {
        if (Exists(mine) || (common && Exists(everyone)))
            return 1;
        Sleep(ITEM_WAIT_STEP_MS);
    }
    return 0;
}
