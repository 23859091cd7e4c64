/*
 * The folder browser: a modal dialog of our own, shown by the same dialog
 * manager (so the driver and the terminal answer it like any dialog), with
 * the prompt, the folder it shows in a path field, and a list of that
 * folder's subfolders. On the list, the arrows choose, Enter opens the
 * chosen folder and Backspace goes to the parent; typing goes to the path
 * field, where any path may be written. OK takes the path in the field;
 * the task allocator frees the item list it returns.
 */
#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/headless.h"
#include "platform/linux/host_path.h"
#include "platform/linux/window_system.h"

enum {
    BROWSER_HINT = 103,
    NAMES_ROOM = 32768, /* the subfolders listed at most: their names' bytes and their count */
    NAMES_MOST = 2048
};

/* An item list here is just the chosen folder's module path. */
struct _ITEMIDLIST {
    char path[PLATFORM_PATH_SIZE];
};

static const struct QelDialogItem browserItems[] = {
    {"LISTBOX", "", HEADLESS_BROWSER_LIST,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_WANTKEYBOARDINPUT, 0, 7, 38, 226,
     80},
    {"STATIC", "", HEADLESS_BROWSER_PROMPT, WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 4, 226, 16},
    {"EDIT", "", HEADLESS_BROWSER_PATH, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 22,
     226, 12},
    {"STATIC",
     "Enter opens the marked folder, Backspace goes up. OK takes the path in the field, where one may be typed.",
     BROWSER_HINT, WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 7, 121, 226, 16},
    {"BUTTON", "OK", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 129, 140, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 183, 140, 50, 14},
};

static const struct QelDialogTemplate browserTemplate = {
    (DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME), 0, 0, 0, 240, 156, "Browse for Folder", 0, 0, 0, 0,
    6, browserItems};

static const struct QelResource browserResource = {0, 5, HEADLESS_BROWSER_NAME, 0, &browserTemplate,
                                                   sizeof browserTemplate};
static struct QelResourceSet browserSet = {&browserResource, 1, 0};
static int browserRegistered;
static char shownHost[HOST_PATH_SIZE];  /* the folder listed, with a trailing slash */
static char chosenHost[HOST_PATH_SIZE]; /* the folder OK took, without one (but the root) */
static char names[NAMES_ROOM];
static char *sorted[NAMES_MOST];

static int CompareNames(const void *a, const void *b)
{
    return strcmp(*(char *const *)a, *(char *const *)b);
}

/* Non-zero when the entry of the folder is a folder (or a link to one). */
static int IsFolder(const char *folder, const char *name)
{
    char path[HOST_PATH_SIZE];
    struct stat info;
    size_t n = strlen(folder);
    if (n + strlen(name) >= sizeof path)
        return 0;
    memcpy(path, folder, n);
    strcpy(path + n, name);
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

/*
 * Lists the shown folder's subfolders, sorted, after ".." (but at the
 * root), by their names as they are; hidden ones are left out. The one
 * named `mark` (or the first) becomes current.
 */
static void ListFolder(HWND list, const char *mark)
{
    int count = 0, used = 0, current = 0;
    DIR *folder = opendir(shownHost);
    for (struct dirent *entry; folder && (entry = readdir(folder)) != 0;) {
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue;
        size_t n = strlen(name) + 1;
        if (count == NAMES_MOST || used + n > sizeof names || !IsFolder(shownHost, name))
            continue;
        sorted[count++] = (char *)memcpy(names + used, name, n);
        used += (int)n;
    }
    if (folder)
        closedir(folder);
    qsort(sorted, (size_t)count, sizeof *sorted, CompareNames);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    if (strcmp(shownHost, "/") != 0)
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)"..");
    for (int i = 0; i < count; i++) {
        LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)sorted[i]);
        if (mark && strcmp(sorted[i], mark) == 0)
            current = (int)at;
    }
    SendMessageA(list, LB_SETCURSEL, (WPARAM)current, 0);
}

/*
 * Puts a path in the field with the caret at its end, so a path longer
 * than the field shows the folder last opened rather than the root.
 */
static void ShowPath(HWND dialog, const char *path)
{
    SetDlgItemTextA(dialog, HEADLESS_BROWSER_PATH, path);
    size_t n = strlen(path);
    SendMessageA(GetDlgItem(dialog, HEADLESS_BROWSER_PATH), EM_SETSEL, (WPARAM)n, (LPARAM)n);
}

/* Shows a folder (a host path with a trailing slash): its path in the field, its subfolders in the list. */
static void ShowFolder(HWND dialog, const char *mark)
{
    ShowPath(dialog, shownHost);
    ListFolder(GetDlgItem(dialog, HEADLESS_BROWSER_LIST), mark);
}

/*
 * Makes `typed` (a Linux path, backslashes taken as slashes; a relative
 * one from the shown folder, "~" the home folder) an absolute host path in
 * out, without a trailing slash but for the root. 0 when it is empty or
 * does not fit.
 */
static int AbsolutePath(const char *typed, char *out, size_t size)
{
    char host[HOST_PATH_SIZE];
    const char *home = getenv("HOME"), *base = shownHost;
    if (!typed[0] || strlen(typed) >= sizeof host)
        return 0;
    strcpy(host, typed);
    for (char *p = host; *p; p++)
        if (*p == '\\')
            *p = '/';
    char *rest = host;
    if (host[0] == '~' && (!host[1] || host[1] == '/') && home && home[0] == '/')
        base = home, rest = host + 1 + (host[1] != 0);
    else if (host[0] == '/')
        base = "";
    size_t at = strlen(base);
    if (at + 1 + strlen(rest) >= size)
        return 0;
    memcpy(out, base, at);
    if (at && out[at - 1] != '/' && rest[0])
        out[at++] = '/';
    strcpy(out + at, rest);
    size_t length = strlen(out);
    while (length > 1 && out[length - 1] == '/')
        out[--length] = 0;
    return 1;
}

/*
 * Starts at the current folder, or where the caller asks (BFFM_SETSELECTIONA,
 * a module path): the path asked for goes into the field as it is, and the
 * list shows it, or its nearest parent that exists.
 */
static void StartAt(HWND dialog, const char *modulePath)
{
    char asked[HOST_PATH_SIZE], shown[HOST_PATH_SIZE];
    if (!getcwd(shownHost, sizeof shownHost - 1))
        strcpy(shownHost, "/");
    if (modulePath && ToHostPath(modulePath, asked, sizeof asked) && AbsolutePath(asked, shown, sizeof shown))
        strcpy(shownHost, shown);
    else
        modulePath = 0;
    for (char *slash; !IsFolder(shownHost, "") && (slash = strrchr(shownHost, '/')) != 0;)
        slash[slash == shownHost ? 1 : 0] = 0;
    size_t n = strlen(shownHost);
    if (!n || shownHost[n - 1] != '/')
        strcpy(shownHost + n, "/");
    ShowFolder(dialog, 0);
    if (modulePath)
        ShowPath(dialog, shown);
}

/* Opens the list's current folder: ".." is the parent, whose list marks the folder left. */
static void OpenCurrent(HWND dialog)
{
    HWND list = GetDlgItem(dialog, HEADLESS_BROWSER_LIST);
    char name[HOST_PATH_SIZE];
    LRESULT current = SendMessageA(list, LB_GETCURSEL, 0, 0);
    if (current < 0 || SendMessageA(list, LB_GETTEXTLEN, (WPARAM)current, 0) >= (LRESULT)sizeof name)
        return;
    SendMessageA(list, LB_GETTEXT, (WPARAM)current, (LPARAM)name);
    size_t n = strlen(shownHost);
    if (strcmp(name, "..") == 0) {
        if (n < 2)
            return;
        shownHost[n - 1] = 0;
        char *slash = strrchr(shownHost, '/');
        strcpy(name, slash + 1);
        slash[1] = 0;
        ShowFolder(dialog, name);
        return;
    }
    if (n + strlen(name) + 2 > sizeof shownHost)
        return;
    strcpy(shownHost + n, name);
    strcat(shownHost, "/");
    ShowFolder(dialog, 0);
}

/* A character typed on the list: Backspace goes up, others start a path in the field. */
static LRESULT ListCharacter(HWND dialog, int c)
{
    HWND list = GetDlgItem(dialog, HEADLESS_BROWSER_LIST);
    if (c == VK_BACK) {
        if (SendMessageA(list, LB_GETCOUNT, 0, 0) > 0 && strcmp(shownHost, "/") != 0) {
            SendMessageA(list, LB_SETCURSEL, 0, 0); /* ".." */
            OpenCurrent(dialog);
        }
        return -2;
    }
    if (c < 0x20)
        return -1;
    HWND field = GetDlgItem(dialog, HEADLESS_BROWSER_PATH);
    if (GetFocus() != field) { /* the first character replaces the folder shown; the next ones follow it */
        SetFocus(field);
        SendMessageA(field, EM_SETSEL, 0, -1);
    }
    SendMessageA(field, WM_CHAR, (WPARAM)c, 0);
    return -2;
}

static INT_PTR BrowserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    static const BROWSEINFOA *info;
    switch (message) {
    case WM_INITDIALOG:
        info = (const BROWSEINFOA *)lParam;
        SetDlgItemTextA(dialog, HEADLESS_BROWSER_PROMPT, info && info->lpszTitle ? info->lpszTitle : "");
        StartAt(dialog, 0);
        if (info && info->lpfn)
            info->lpfn(dialog, BFFM_INITIALIZED, 0, info->lParam);
        return TRUE;
    case BFFM_SETSELECTIONA:
        if (wParam && lParam)
            StartAt(dialog, (const char *)lParam);
        return TRUE;
    case WM_CHARTOITEM: /* its answer is the result, as for a colour message */
        return ListCharacter(dialog, LOWORD(wParam));
    case WM_COMMAND:
        break;
    default:
        return FALSE;
    }
    char typed[HOST_PATH_SIZE];
    if (LOWORD(wParam) == IDOK && GetFocus() == GetDlgItem(dialog, HEADLESS_BROWSER_LIST)) {
        OpenCurrent(dialog); /* Enter on the list opens a folder */
    } else if (LOWORD(wParam) == IDOK) {
        GetDlgItemTextA(dialog, HEADLESS_BROWSER_PATH, typed, sizeof typed);
        if (AbsolutePath(typed, chosenHost, sizeof chosenHost))
            EndDialog(dialog, 1);
    } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
    }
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
    QelCopyText(path, PLATFORM_PATH_SIZE, list->path);
    return TRUE;
}

/* The browser needs no object system of its own here. */
HRESULT OleInitialize(LPVOID)
{
    return S_OK;
}

void OleUninitialize(void)
{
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
