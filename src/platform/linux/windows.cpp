/* Window classes, the window table, creation and destruction, window data. */
#include <stdlib.h>
#include <string.h>

#include <unistd.h>

#include "platform/common/ascii_case.h"
#include "platform/linux/window_system.h"

struct WindowClass {
    char name[CLASS_NAME_SIZE];
    WNDPROC proc;
    int kind;
};

struct QelWindow qelWindows[WINDOW_SLOTS];
static struct WindowClass classes[CLASS_SLOTS];
static int classCount;
static int nextSlot;
static unsigned creationOrder;
static HWND focusWindow;

static const struct WindowClass builtinClasses[] = {
    {"BUTTON", QelButtonProc, KIND_BUTTON},
    {"STATIC", QelStaticProc, KIND_STATIC},
    {"EDIT", QelEditProc, KIND_EDIT},
    {PROGRESS_CLASSA, QelProgressProc, KIND_PROGRESS},
    {"LISTBOX", QelListProc, KIND_LIST},
};

/* Compares two texts folding only the ASCII letters; 0 when equal. */
/* Copies text into out, cut to size - 1 characters; size must be positive. */
void QelCopyText(char *out, int size, const char *text)
{
    int n = 0;
    if (text)
        while (n < size - 1 && text[n]) {
            out[n] = text[n];
            n++;
        }
    out[n] = 0;
}

/* The window record behind a handle; null for anything but a live window. */
struct QelWindow *QelWindowOf(HWND window)
{
    uintptr_t p = (uintptr_t)window, base = (uintptr_t)qelWindows;
    if (p < base || p >= base + sizeof qelWindows || (p - base) % sizeof(struct QelWindow))
        return 0;
    struct QelWindow *w = (struct QelWindow *)window;
    return w->used ? w : 0;
}

/* The child of parent created first after the given order, or null. */
static HWND ChildAfter(HWND parent, unsigned order)
{
    struct QelWindow *best = 0;
    for (int i = 0; i < WINDOW_SLOTS; i++) {
        struct QelWindow *w = &qelWindows[i];
        if (w->used && w->parent == parent && (w->style & WS_CHILD) && w->order > order &&
            (!best || w->order < best->order))
            best = w;
    }
    return (HWND)best;
}

/* The first child of parent in creation order (dialog item order). */
HWND QelFirstChild(HWND parent)
{
    return ChildAfter(parent, 0);
}

/* The child created after the given one, or null. */
HWND QelNextChild(HWND parent, HWND child)
{
    struct QelWindow *w = QelWindowOf(child);
    return w ? ChildAfter(parent, w->order) : 0;
}

/* Replaces the stored text of a window; no messages are sent. */
void QelSetText(HWND window, const char *text)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w)
        return;
    size_t n = text ? strlen(text) : 0;
    char *copy = (char *)malloc(n + 1);
    if (!copy)
        return;
    if (n)
        memcpy(copy, text, n);
    copy[n] = 0;
    free(w->text);
    w->text = copy;
}

/* The registered or built-in class of that name, or null. */
static const struct WindowClass *FindClass(const char *name)
{
    if (!name || IS_INTRESOURCE(name))
        return 0;
    for (int i = 0; i < classCount; i++)
        if (CompareNoCase(classes[i].name, name) == 0)
            return &classes[i];
    for (size_t i = 0; i < sizeof builtinClasses / sizeof *builtinClasses; i++)
        if (CompareNoCase(builtinClasses[i].name, name) == 0)
            return &builtinClasses[i];
    return 0;
}

/* Registers a window class; the atom is its slot plus one, 0 on failure. */
ATOM RegisterClassA(const WNDCLASSA *windowClass)
{
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName ||
        IS_INTRESOURCE(windowClass->lpszClassName) || strlen(windowClass->lpszClassName) >= CLASS_NAME_SIZE)
        return 0;
    for (int i = 0; i < classCount; i++)
        if (CompareNoCase(classes[i].name, windowClass->lpszClassName) == 0)
            return 0;
    if (classCount == CLASS_SLOTS)
        return 0;
    struct WindowClass *c = &classes[classCount++];
    QelCopyText(c->name, CLASS_NAME_SIZE, windowClass->lpszClassName);
    c->proc = windowClass->lpfnWndProc;
    c->kind = KIND_WINDOW;
    return (ATOM)classCount;
}

/* A free slot, taken round-robin so that a stale handle is rarely reused soon. */
static struct QelWindow *AllocateWindow(void)
{
    for (int n = 0; n < WINDOW_SLOTS; n++) {
        struct QelWindow *w = &qelWindows[(nextSlot + n) % WINDOW_SLOTS];
        if (!w->used) {
            nextSlot = (int)(w - qelWindows + 1) % WINDOW_SLOTS;
            memset(w, 0, sizeof *w);
            w->used = 1;
            w->order = ++creationOrder;
            return w;
        }
    }
    return 0;
}

/* Fills a new window record; returns it, or null when the table is full. */
static struct QelWindow *NewWindow(const struct WindowClass *c, const char *className, LPCSTR name, DWORD style,
                                   DWORD exStyle, HWND parent, int id)
{
    struct QelWindow *w = AllocateWindow();
    if (!w)
        return 0;
    w->kind = c ? c->kind : KIND_OTHER;
    w->proc = c ? c->proc : QelStaticProc;
    QelCopyText(w->className, CLASS_NAME_SIZE, className);
    w->style = style;
    w->exStyle = exStyle;
    w->parent = parent;
    w->id = id;
    w->limit = 30000;
    w->high = 100; /* a progress bar's range and step until it is told others */
    w->step = 10;
    w->visible = (style & WS_VISIBLE) != 0;
    if (name && !IS_INTRESOURCE(name))
        QelSetText((HWND)w, name);
    return w;
}

/*
 * Sends WM_CREATE; returns the window, or null when the procedure refused
 * it or destroyed the window while it was being created.
 */
static HWND FinishCreate(struct QelWindow *w, DWORD exStyle, LPCSTR className, LPCSTR name, DWORD style, int x,
                         int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    HWND window = (HWND)w;
    unsigned order = w->order;
    CREATESTRUCTA create = {param, instance, menu, parent, height, width, y, x, (LONG)style, name, className,
                            exStyle};
    LRESULT result = SendMessageA(window, WM_CREATE, 0, (LPARAM)&create);
    if (!w->used || w->order != order)
        return 0;
    if (result == -1) {
        DestroyWindow(window);
        return 0;
    }
    return window;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    const struct WindowClass *c = FindClass(className);
    if (!c)
        return 0;
    if ((style & WS_CHILD) && !QelWindowOf(parent))
        return 0;
    struct QelWindow *w = NewWindow(c, className, windowName, style, exStyle, parent,
                                    (style & WS_CHILD) ? (int)(INT_PTR)menu : 0);
    if (!w)
        return 0;
    w->x = x;
    w->y = y;
    w->cx = width;
    w->cy = height;
    return FinishCreate(w, exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                        param);
}

/*
 * Creates a dialog window and its controls from a template; the dialog's
 * own procedure is not called yet. Null when the table is full.
 */
HWND QelCreateDialogWindow(const struct QelDialogTemplate *dialog, const char *name, HWND owner,
                           DLGPROC dialogProc)
{
    static const struct WindowClass dialogClass = {"#32770", QelDialogWindowProc, KIND_DIALOG};
    struct QelWindow *d = NewWindow(&dialogClass, dialogClass.name, dialog->caption, dialog->style & ~WS_CHILD,
                                    dialog->exStyle, owner, 0);
    if (!d)
        return 0;
    d->dialogProc = dialogProc;
    QelTemplateName(name, d->templateName, CLASS_NAME_SIZE);
    d->x = dialog->x;
    d->y = dialog->y;
    d->cx = dialog->cx;
    d->cy = dialog->cy;
    d->visible = 0;
    d->font = QelDialogFont(dialog);
    HWND window = (HWND)d;
    for (int i = 0; i < dialog->itemCount; i++) {
        const struct QelDialogItem *item = &dialog->items[i];
        const struct WindowClass *c = FindClass(item->className);
        struct QelWindow *w = NewWindow(c, item->className, item->text, item->style | WS_CHILD, item->exStyle,
                                        window, item->id);
        if (!w)
            break;
        w->x = item->x;
        w->y = item->y;
        w->cx = item->cx;
        w->cy = item->cy;
        w->font = d->font;
        if (w->kind == KIND_STATIC && (item->style & SS_TYPEMASK) == SS_ICON)
            QelSetText((HWND)w, "");
        CREATESTRUCTA create = {0, 0, (HMENU)(INT_PTR)item->id, window, item->cy, item->cx, item->y, item->x,
                                (LONG)w->style, item->text, item->className, item->exStyle};
        SendMessageA((HWND)w, WM_CREATE, 0, (LPARAM)&create);
    }
    return window;
}

/* Forgets the focus when it rests on a window that goes away. */
static void DropFocus(HWND window)
{
    if (focusWindow == window)
        focusWindow = 0;
}

/*
 * Destroys a window, its children and the windows it owns: WM_DESTROY goes
 * to the window before its children, as the platform does.
 */
BOOL DestroyWindow(HWND window)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w || w->destroying)
        return w != 0;
    w->destroying = 1;
    w->visible = 0;
    DropFocus(window);
    QelDropTimers(window);
    SendMessageA(window, WM_DESTROY, 0, 0);
    for (int i = 0; i < WINDOW_SLOTS; i++)
        if (qelWindows[i].used && qelWindows[i].parent == window)
            DestroyWindow((HWND)&qelWindows[i]);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    QelDropMessages(window);
    QelDropTimers(window);
    free(w->text);
    free(w->items);
    memset(w, 0, sizeof *w);
    return TRUE;
}

/* Destroys every window and forgets the registered classes (tests only). */
void QelResetWindows(void)
{
    for (int i = 0; i < WINDOW_SLOTS; i++) {
        free(qelWindows[i].text);
        free(qelWindows[i].items);
        memset(&qelWindows[i], 0, sizeof qelWindows[i]);
    }
    classCount = 0;
    focusWindow = 0;
    qelModalDepth = 0;
}

HWND GetParent(HWND window)
{
    struct QelWindow *w = QelWindowOf(window);
    return w && QelWindowOf(w->parent) ? w->parent : 0;
}

BOOL IsWindow(HWND window)
{
    return QelWindowOf(window) != 0;
}

/* Returns non-zero when the window was disabled before the call. */
/* The terminal shows the innermost modal dialog in front of everything;
   every window is this process's. */
BOOL SetForegroundWindow(HWND window)
{
    return QelWindowOf(window) != 0;
}

HWND GetForegroundWindow(void)
{
    return qelModalDepth ? qelModalStack[qelModalDepth - 1] : 0;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD process)
{
    if (process)
        *process = QelWindowOf(window) ? GetCurrentProcessId() : 0;
    return QelWindowOf(window) ? 1 : 0;
}

DWORD GetCurrentProcessId(void)
{
    return (DWORD)getpid();
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w)
        return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (!enable && focusWindow == window)
        SetFocus(0);
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    QelInvalidate(window, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    struct QelWindow *w = QelWindowOf(window);
    return w && !(w->style & WS_DISABLED);
}

/* Moves the keyboard focus; returns the window that had it. */
HWND SetFocus(HWND window)
{
    HWND old = focusWindow;
    if (window && !QelWindowOf(window))
        return 0;
    if (window == old)
        return old;
    focusWindow = window;
    if (QelWindowOf(old))
        SendMessageA(old, WM_KILLFOCUS, (WPARAM)window, 0);
    if (window && focusWindow == window)
        SendMessageA(window, WM_SETFOCUS, (WPARAM)old, 0);
    return old;
}

HWND GetFocus(void)
{
    return QelWindowOf(focusWindow) ? focusWindow : 0;
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    if (!QelWindowOf(window))
        return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, (LPARAM)text) != 0;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    if (!QelWindowOf(window))
        return 0;
    return (int)SendMessageA(window, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer);
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    struct QelWindow *w = QelWindowOf(window);
    LONG_PTR old = 0;
    if (!w)
        return 0;
    switch (index) {
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        break;
    case GWL_STYLE:
        old = (LONG_PTR)w->style;
        w->style = (DWORD)value;
        break;
    case GWL_EXSTYLE:
        old = (LONG_PTR)w->exStyle;
        w->exStyle = (DWORD)value;
        break;
    case GWLP_ID:
        old = w->id;
        w->id = (int)value;
        break;
    default:
        break;
    }
    return old;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_USERDATA:
        return w->userData;
    case GWL_STYLE:
        return (LONG_PTR)w->style;
    case GWL_EXSTYLE:
        return (LONG_PTR)w->exStyle;
    case GWLP_ID:
        return w->id;
    case GWLP_WNDPROC:
        return (LONG_PTR)w->proc;
    default:
        return 0;
    }
}

/* Icons and cursors have no pixels here: a handle only says that one exists. */
static struct QelIcon {
    int unused;
} systemIcon, moduleIcon;

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (!instance)
        return IS_INTRESOURCE(name) && LOWORD(name) >= 32512 && LOWORD(name) <= 32517 ? &systemIcon : 0;
    return FindResourceA(instance, name, RT_GROUP_ICON) ? &moduleIcon : 0;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    return instance ? 0 : IS_INTRESOURCE(name) ? &systemIcon : 0;
}
