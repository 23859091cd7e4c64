/*
 * The folder browser: a modal dialog of our own with a prompt, a path
 * field, OK and Cancel, shown by the same dialog manager (so the driver and
 * the terminal answer it like any dialog), and the task allocator that
 * frees the item list it returns.
 */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/headless.h"
#include "platform/linux/host_path.h"
#include "platform/linux/window_system.h"

/* An item list here is just the chosen folder's module path. */
struct _ITEMIDLIST {
    char path[MAX_PATH];
};

static const struct QelDialogItem browserItems[] = {
    {"STATIC", "", HEADLESS_BROWSER_PROMPT, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 7, 226, 20},
    {"EDIT", "", HEADLESS_BROWSER_PATH, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 30,
     226, 14},
    {"BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 129, 52, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 183, 52, 50, 14},
};

static const struct QelDialogTemplate browserTemplate = {
    (DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME), 0, 0, 0, 240, 73, "Browse for Folder", 0, 0, 0, 0,
    4, browserItems};

static const struct QelResource browserResource = {0, 5, HEADLESS_BROWSER_NAME, 0, &browserTemplate,
                                                   sizeof browserTemplate};
static struct QelResourceSet browserSet = {&browserResource, 1, 0};
static int browserRegistered;
static char chosenHost[HOST_PATH_SIZE];

/* The chosen folder as an absolute host path without a trailing slash. */
static int TakeChosenFolder(HWND dialog)
{
    char typed[HOST_PATH_SIZE];
    GetDlgItemTextA(dialog, HEADLESS_BROWSER_PATH, typed, sizeof typed);
    for (char *p = typed; *p; p++)
        if (*p == '\\')
            *p = '/';
    if (!typed[0])
        return 0;
    chosenHost[0] = 0;
    if (typed[0] != '/' && (!getcwd(chosenHost, sizeof chosenHost) || strlen(chosenHost) + 1 >= sizeof chosenHost))
        return 0;
    size_t n = strlen(chosenHost);
    if (n && chosenHost[n - 1] != '/')
        chosenHost[n++] = '/', chosenHost[n] = 0;
    if (n + strlen(typed) >= sizeof chosenHost)
        return 0;
    strcpy(chosenHost + n, typed);
    n = strlen(chosenHost);
    while (n > 1 && chosenHost[n - 1] == '/')
        chosenHost[--n] = 0;
    return 1;
}

static INT_PTR BrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        const BROWSEINFOA *info = (const BROWSEINFOA *)lParam;
        SetDlgItemTextA(dialog, HEADLESS_BROWSER_PROMPT, info && info->lpszTitle ? info->lpszTitle : "");
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    if (LOWORD(wParam) == IDOK && TakeChosenFolder(dialog))
        EndDialog(dialog, 1);
    else if (LOWORD(wParam) == IDCANCEL)
        EndDialog(dialog, 0);
    return TRUE;
}

/* Shows the browser modal to the owner; the chosen folder as an item list, or null. */
PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info)
{
    if (!browserRegistered)
        browserRegistered = QelRegisterResources(&browserSet);
    if (DialogBoxParamA(0, HEADLESS_BROWSER_NAME, info ? info->hwndOwner : 0, BrowserProc, (LPARAM)info) != 1)
        return 0;
    struct _ITEMIDLIST *list = (struct _ITEMIDLIST *)malloc(sizeof *list);
    if (!list)
        return 0;
    if (!ToModulePath(chosenHost, list->path, sizeof list->path)) {
        free(list);
        return 0;
    }
    if (info && info->pszDisplayName) {
        const char *last = strrchr(list->path, '\\');
        QelCopyText(info->pszDisplayName, MAX_PATH, last && last[1] ? last + 1 : list->path);
    }
    return list;
}

BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path)
{
    if (!list || !path)
        return FALSE;
    QelCopyText(path, MAX_PATH, list->path);
    return TRUE;
}

void *IMalloc::Alloc(size_t size)
{
    return malloc(size);
}

void IMalloc::Free(void *block)
{
    free(block);
}

ULONG IMalloc::Release()
{
    return 1;
}

HRESULT SHGetMalloc(LPMALLOC *allocator)
{
    static IMalloc taskAllocator;
    if (!allocator)
        return E_FAIL;
    *allocator = &taskAllocator;
    return S_OK;
}
