/*
 * Invalidation and painting. A control paints by asking its dialog for its
 * colours through the control-colour message, as on the platform; what it
 * got is kept in the window record for the renderer and the driver.
 */
#include "platform/linux/window_system.h"

/* Non-zero when the window and every window above it are shown. */
static int Showing(struct QelWindow *w)
{
    for (int depth = 0; w && depth < WINDOW_SLOTS; depth++) {
        if (!w->visible || w->destroying)
            return 0;
        if (!(w->style & WS_CHILD))
            return 1;
        w = QelWindowOf(w->parent);
    }
    return 0;
}

/*
 * Marks a window for painting; with children, its children too (the
 * platform does so for a parent that does not clip its children).
 */
void QelInvalidate(HWND window, int children)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w || !Showing(w))
        return;
    w->invalid = 1;
    if (!children)
        return;
    for (HWND child = QelFirstChild(window); child; child = QelNextChild(window, child))
        QelInvalidate(child, 1);
}

/* The shown window that waits for painting longest (parents first), or null. */
HWND QelFindInvalid(void)
{
    struct QelWindow *best = 0;
    for (int i = 0; i < WINDOW_SLOTS; i++) {
        struct QelWindow *w = &qelWindows[i];
        if (w->used && w->invalid && (!best || w->order < best->order)) {
            if (Showing(w))
                best = w;
            else
                w->invalid = 0;
        }
    }
    return (HWND)best;
}

/* Sends WM_PAINT to a window that waits for painting. */
void QelPaint(HWND window)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w || !w->invalid)
        return;
    w->invalid = 0;
    if (Showing(w))
        SendMessageA(window, WM_PAINT, 0, 0);
}

BOOL InvalidateRect(HWND window, const RECT *rect, BOOL erase)
{
    (void)rect;
    (void)erase;
    struct QelWindow *w = QelWindowOf(window);
    if (!w)
        return FALSE;
    QelInvalidate(window, !(w->style & WS_CLIPCHILDREN));
    return TRUE;
}

/* Paints the window itself at once when it waits for painting. */
BOOL UpdateWindow(HWND window)
{
    if (!QelWindowOf(window))
        return FALSE;
    QelPaint(window);
    return TRUE;
}

/* Paints the window and, through its children, whatever waits below it. */
static void PaintTree(HWND window)
{
    QelPaint(window);
    for (HWND child = QelFirstChild(window); child; child = QelNextChild(window, child))
        PaintTree(child);
}

BOOL RedrawWindow(HWND window, const RECT *rect, HRGN region, UINT flags)
{
    (void)rect;
    (void)region;
    struct QelWindow *w = QelWindowOf(window);
    if (!w)
        return FALSE;
    int children = (flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN);
    if (flags & (RDW_INVALIDATE | RDW_INTERNALPAINT))
        QelInvalidate(window, children);
    if (flags & RDW_UPDATENOW) {
        if (children)
            PaintTree(window);
        else
            QelPaint(window);
    }
    return TRUE;
}
