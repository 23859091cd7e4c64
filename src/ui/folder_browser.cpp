#include <string.h>

#include "extract/destination.h"
#include "platform/common/ascii_case.h"
#include "platform/common/text_form.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "ui/answers.h"
#include "ui/system_actions.h"

enum { VERSION_INFO_SIZE = 148 };

/* Stores a chosen folder as the destination, in the destination's form,
   and shows it in the field (when there is one); a folder that does not
   fit is refused. */
static void StoreDestination(const char *path, HWND field)
{
    char folder[PATH_SIZE];
    if (CheckDestination(path, DESTINATION_FORM, folder) != DESTINATION_TAKEN)
        return;
    strcpy(destinationFolder, folder);
    /* as the user reads it: with slashes on Linux */
    PlatformShowPath(folder);
    if (field)
        SetWindowTextA(field, folder);
}

/* Where the browser opens: the folder typed, or the destination. */
static char browseStart[PATH_SIZE];

/* The chosen folder, with the product's own folder added unless it is the
   one chosen: choosing the program-files folder must not scatter the
   files there. A path that would not fit is left as chosen. */
static void KeepProductFolder(char *path, const char *keep)
{
    size_t length = strlen(path);
    while (length && path[length - 1] == '\\')
        length--;
    const char *last = path + length;
    while (last > path && last[-1] != '\\' && last[-1] != ':')
        last--;
    size_t keepLength = strlen(keep);
    if (!keepLength || ((size_t)(path + length - last) == keepLength && ComparePrefixNoCase(last, keep, (int)keepLength) == 0))
        return;
    if (length + 1 + keepLength + 1 >= PATH_SIZE || TextCharacters(path) + TextCharacters(keep) + 2 > PATH_CHARACTERS)
        return;
    path[length] = '\\';
    memcpy(path + length + 1, keep, keepLength + 1);
}

/* The browser opens at its start folder, or the nearest folder above it
   that exists. */
static int CALLBACK StartAtDestination(HWND browser, UINT message, LPARAM, LPARAM)
{
    if (message != BFFM_INITIALIZED || !browseStart[0])
        return 0;
    char start[PATH_SIZE];
    strcpy(start, browseStart);
    for (;;) {
        size_t length = strlen(start);
        while (length > 3 && start[length - 1] == '\\')
            start[--length] = 0;
        if (PlatformPathExists(start))
            break;
        char *cut = strrchr(start, '\\');
        if (!cut || !cut[1])
            return 0;
        cut[cut > start && cut[-1] == ':' ? 1 : 0] = 0;
    }
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, (LPARAM)start);
    return 0;
}

/* Lets the user pick the destination in the folder browser (with a button
   for a new folder), modal to owner; keep names the product's folder that
   the choice must end in. destinationFolder changes only when a
   file-system folder is confirmed. */
void BrowseForDestination(HWND owner, const char *title, const char *keep, HWND field)
{
    char path[PATH_SIZE];
    /* an answers file's folder is taken as chosen; a silent run keeps it */
    if (TakeFolderAnswer(path, PATH_SIZE)) {
        if (path[0]) {
            KeepProductFolder(path, keep);
            StoreDestination(path, field);
        }
        return;
    }
    if (runOptions.silent)
        return;
    /* the folder typed, in the module's form (a Linux user types slashes) */
    char typed[PATH_SIZE] = "";
    if (field)
        GetWindowTextA(field, typed, PATH_SIZE);
    if (!typed[0] || CheckDestination(typed, DESTINATION_FORM, browseStart) != DESTINATION_TAKEN)
        strcpy(browseStart, destinationFolder);
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = VERSION_INFO_SIZE;
    if (!GetVersionExA(&version) || version.dwPlatformId == VER_PLATFORM_WIN32s)
        return;
    LPMALLOC allocator = 0;
    if (FAILED(SHGetMalloc(&allocator)) || !allocator)
        return;
    /* the browser's new-folder button needs the object system */
    HRESULT ole = OleInitialize(0);
    char displayName[PATH_SIZE];
    BROWSEINFOA info;
    memset(&info, 0, sizeof info);
    info.hwndOwner = owner;
    info.pszDisplayName = displayName;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = StartAtDestination;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    if (list) {
        if (SHGetPathFromIDListA(list, path)) {
            KeepProductFolder(path, keep);
            StoreDestination(path, field);
        }
        allocator->Free(list);
    }
    allocator->Release();
    if (SUCCEEDED(ole))
        OleUninitialize();
}
