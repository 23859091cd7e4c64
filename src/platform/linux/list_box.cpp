/*
 * The list box class, as far as the folder browser needs it: items added
 * in order, a current item moved by the arrow and page keys (LBN_SELCHANGE
 * with LBS_NOTIFY), and characters passed to the dialog as WM_CHARTOITEM
 * with LBS_WANTKEYBOARDINPUT. The items live in one heap block, each
 * ending with a line feed.
 */
#include <stdlib.h>
#include <string.h>

#include "platform/linux/window_system.h"

const char *QelListItem(const struct QelWindow *w, int index)
{
    if (index < 0 || index >= w->itemCount)
        return 0;
    const char *p = w->items;
    for (int i = 0; i < index; i++)
        p = strchr(p, '\n') + 1;
    return p;
}

static int ItemLength(const char *item)
{
    return (int)(strchr(item, '\n') - item);
}

/* Appends an item (a line feed in it ends it); its index, or LB_ERR without memory. */
static LRESULT AddItem(struct QelWindow *w, const char *text)
{
    int n = 0;
    while (text && text[n] && text[n] != '\n')
        n++;
    if (w->itemsUsed + n + 1 > w->itemsRoom) {
        int room = (w->itemsUsed + n + 1) * 2;
        char *grown = (char *)realloc(w->items, (size_t)room);
        if (!grown)
            return LB_ERR;
        w->items = grown;
        w->itemsRoom = room;
    }
    memcpy(w->items + w->itemsUsed, text, (size_t)n);
    w->items[w->itemsUsed + n] = '\n';
    w->itemsUsed += n + 1;
    return w->itemCount++;
}

/* Makes an item the current one (-1: none); tells the dialog when a key did it. */
static LRESULT Select(HWND window, struct QelWindow *w, int index, int notify)
{
    if (index < -1 || index >= w->itemCount)
        return LB_ERR;
    int changed = index != w->caret;
    w->caret = index;
    QelInvalidate(window, 0);
    if (changed && notify && (w->style & LBS_NOTIFY))
        QelNotifyParent(window, LBN_SELCHANGE);
    return index < 0 ? LB_ERR : index;
}

/* The item a key moves to: a row, a page (the rows the terminal shows), the first or the last. */
static void MoveByKey(HWND window, struct QelWindow *w, WPARAM key)
{
    int page = (w->cy + 4) / 8 > 1 ? (w->cy + 4) / 8 - 1 : 1, to = w->caret;
    switch (key) {
    case VK_UP:
        to--;
        break;
    case VK_DOWN:
        to++;
        break;
    case VK_PRIOR:
        to -= page;
        break;
    case VK_NEXT:
        to += page;
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = w->itemCount - 1;
        break;
    default:
        return;
    }
    if (to >= w->itemCount)
        to = w->itemCount - 1;
    if (to < 0)
        to = w->itemCount ? 0 : -1;
    Select(window, w, to, 1);
}

/* A character for the dialog to act on; -2 from it means done, a number from 0 an item to go to. */
static void Character(HWND window, struct QelWindow *w, WPARAM c)
{
    if (!(w->style & LBS_WANTKEYBOARDINPUT) || !(w->style & WS_CHILD))
        return;
    LRESULT answer = SendMessageA(w->parent, WM_CHARTOITEM, MAKEWPARAM(c, w->caret), (LPARAM)window);
    if (answer >= 0 && QelWindowOf(window))
        Select(window, w, (int)answer, 1);
}

LRESULT QelListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    struct QelWindow *w = QelWindowOf(window);
    switch (message) {
    case WM_CREATE:
        w->caret = -1;
        return 0;
    case LB_ADDSTRING:
        QelInvalidate(window, 0);
        return AddItem(w, (const char *)lParam);
    case LB_RESETCONTENT:
        w->itemCount = w->itemsUsed = 0;
        w->caret = -1;
        w->scrollTop = 0;
        QelInvalidate(window, 0);
        return 0;
    case LB_SETCURSEL:
        return Select(window, w, (int)wParam, 0);
    case LB_GETCURSEL:
        return w->caret;
    case LB_GETCOUNT:
        return w->itemCount;
    case LB_GETTEXTLEN: {
        const char *item = QelListItem(w, (int)wParam);
        return item ? ItemLength(item) : LB_ERR;
    }
    case LB_GETTEXT: {
        const char *item = QelListItem(w, (int)wParam);
        if (!item)
            return LB_ERR;
        int n = ItemLength(item);
        memcpy((char *)lParam, item, (size_t)n);
        ((char *)lParam)[n] = 0;
        return n;
    }
    case WM_KEYDOWN:
        MoveByKey(window, w, wParam);
        return 0;
    case WM_CHAR:
        Character(window, w, wParam);
        return 0;
    case WM_PAINT:
        QelPaintWindow(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
