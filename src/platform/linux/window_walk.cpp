/* Walking a window's children and naming their classes. */
#include "platform/platform.h"

#include <string.h>

#include "platform/linux/window_system.h"

/* The children in creation order, until the callback returns FALSE. */
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam)
{
    for (HWND child = QelFirstChild(parent); child; child = QelNextChild(parent, child))
        if (!callback(child, lParam))
            return FALSE;
    return TRUE;
}

int GetClassNameA(HWND window, LPSTR name, int size)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w || size <= 0)
        return 0;
    QelCopyText(name, size, w->className);
    return (int)strlen(name);
}
