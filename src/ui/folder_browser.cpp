#include <string.h>

#include "extract/run_state.h"
#include "shell/run_options.h"
#include "ui/answers.h"
#include "ui/system_actions.h"

enum { VERSION_INFO_SIZE = 148 };

/* Stores a chosen folder as the destination, with a closing backslash
   unless it ends in one or a colon; a folder that does not fit is refused. */
static void StoreDestination(const char *path)
{
    size_t length = strlen(path);
    int needsSeparator = length == 0 || (path[length - 1] != '\\' && path[length - 1] != ':');
    if (length + (size_t)needsSeparator >= PATH_SIZE)
        return;
    memcpy(destinationFolder, path, length);
    if (needsSeparator)
        destinationFolder[length++] = '\\';
    destinationFolder[length] = 0;
}

/* Lets the user pick the destination in the folder browser, modal to owner;
   destinationFolder changes only when a file-system folder is confirmed. */
void BrowseForDestination(HWND owner, const char *title)
{
    char path[PATH_SIZE];
    /* an answers file's folder is taken as chosen; a silent run keeps it */
    if (TakeFolderAnswer(path, PATH_SIZE)) {
        if (path[0])
            StoreDestination(path);
        return;
    }
    if (runOptions.silent)
        return;
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = VERSION_INFO_SIZE;
    if (!GetVersionExA(&version) || version.dwPlatformId == VER_PLATFORM_WIN32s)
        return;
    LPMALLOC allocator = 0;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return;
    char displayName[PATH_SIZE];
    BROWSEINFOA info;
    memset(&info, 0, sizeof info);
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    if (list) {
        if (SHGetPathFromIDListA(list, path))
            StoreDestination(path);
        allocator->Free(list);
    }
    allocator->Release();
}
