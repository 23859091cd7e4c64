/*
 * The edit field class: its text with a caret (or all of it selected),
 * typing, the caret keys, and the notifications it sends its dialog.
 */
#include <string.h>

#include "platform/common/text_form.h"
#include "platform/linux/window_system.h"

enum { TEXT_ROOM = 32768 };

/* What a key did to the text. */
enum EditOutcome { EDIT_NONE, EDIT_CHANGED, EDIT_FULL };

size_t QelEditCaret(const struct QelWindow *w)
{
    size_t n = w->text ? strlen(w->text) : 0;
    return w->selectAll || w->caret < 0 || (size_t)w->caret > n ? n : (size_t)w->caret;
}

/*
 * Replaces `remove` characters at `at` with `insert`; the caret goes after
 * the insertion and nothing stays selected. Assumption: the caller checked
 * that at + remove is within the text and that the result fits TEXT_ROOM.
 */
static void Splice(HWND window, struct QelWindow *w, size_t at, size_t remove, const char *insert)
{
    char text[TEXT_ROOM];
    QelCopyText(text, sizeof text, w->text);
    size_t n = strlen(text), add = strlen(insert);
    memmove(text + at + add, text + at + remove, n - at - remove + 1);
    memcpy(text + at, insert, add);
    w->selectAll = w->selectFrom = 0;
    w->caret = (int)(at + add);
    QelSetText(window, text);
    QelInvalidate(window, 0);
}

static int IsContinuation(char c)
{
    return ((unsigned char)c & 0xC0) == 0x80;
}

/* The bytes a step over from `at` takes: one character (all the bytes of
   its UTF-8), a line break of a multi-line field as one step. */
static size_t StepBack(const struct QelWindow *w, size_t at)
{
    if (at >= 2 && (w->style & ES_MULTILINE) && w->text[at - 1] == '\n' && w->text[at - 2] == '\r')
        return 2;
    size_t step = at ? 1 : 0;
    while (step < at && IsContinuation(w->text[at - step]))
        step++;
    return step;
}

static size_t StepForward(const struct QelWindow *w, size_t at, size_t n)
{
    if (at + 1 < n && (w->style & ES_MULTILINE) && w->text[at] == '\r' && w->text[at + 1] == '\n')
        return 2;
    size_t step = at < n ? 1 : 0;
    while (at + step < n && IsContinuation(w->text[at + step]))
        step++;
    return step;
}

/* The characters of n bytes of text. */
static size_t Characters(const char *text, size_t n)
{
    size_t count = 0;
    for (size_t i = 0; i < n; i++)
        if (!IsContinuation(text[i]))
            count++;
    return count;
}

/* The selection a key acts on: all of the text, what Shift selected
   from the caret, or none at the caret. */
static void Selection(const struct QelWindow *w, size_t *from, size_t *to, size_t *n)
{
    *n = w->text ? strlen(w->text) : 0;
    *from = w->selectAll ? 0 : QelEditCaret(w);
    *to = w->selectAll ? *n : *from;
    size_t other = (size_t)w->selectFrom - 1;
    if (!w->selectAll && w->selectFrom && other <= *n) {
        if (other < *from)
            *from = other;
        else
            *to = other;
    }
}

void QelEditSelection(const struct QelWindow *w, size_t *from, size_t *to)
{
    size_t n;
    Selection(w, from, to, &n);
}

/*
 * One typed character (its Unicode value): it replaces the selected text,
 * else goes in at the caret; Backspace takes the selection or the
 * character before the caret. The length limit counts characters.
 */
static enum EditOutcome TypeCharacter(HWND window, struct QelWindow *w, uint32_t c)
{
    size_t from, to, n;
    Selection(w, &from, &to, &n);
    if (n >= TEXT_ROOM)
        return EDIT_NONE;
    if (c == VK_BACK) {
        if (from == to)
            from -= StepBack(w, from);
        if (from == to)
            return EDIT_NONE;
        Splice(window, w, from, to - from, "");
        return EDIT_CHANGED;
    }
    if (c == 1) { /* Ctrl+A */
        w->selectAll = 1;
        QelInvalidate(window, 0);
        return EDIT_NONE;
    }
    char insert[5] = {0};
    size_t used = 0;
    if (c == '\r' || c == '\n') {
        if (!(w->style & ES_MULTILINE))
            return EDIT_NONE;
        insert[0] = '\r', insert[1] = '\n';
    } else if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c > 0x10FFFF || !PutUtf8(c, insert, sizeof insert, &used)) {
        return EDIT_NONE;
    }
    size_t characters = Characters(w->text ? w->text : "", n) - Characters(w->text ? w->text + from : "", to - from) +
                        (insert[0] == '\r' ? 2 : 1);
    if (characters > (size_t)w->limit || n - (to - from) + strlen(insert) >= TEXT_ROOM)
        return EDIT_FULL;
    Splice(window, w, from, to - from, insert);
    return EDIT_CHANGED;
}

/*
 * A key that is not a character: Delete takes the selection or the
 * character after the caret; the arrows, Home and End move the caret (from
 * the end of a selection) and drop the selection, or with Shift move it
 * and select what lies between where it was and where it goes.
 */
static enum EditOutcome PressKey(HWND window, struct QelWindow *w, WPARAM key, int shift)
{
    size_t from, to, n;
    Selection(w, &from, &to, &n);
    size_t at = to;
    if (shift && key != VK_DELETE) {
        if (w->selectAll)
            w->caret = (int)n, w->selectFrom = 0;
        at = QelEditCaret(w);
        if (!w->selectFrom)
            w->selectFrom = (int)(w->selectAll ? 0 : at) + 1;
        w->selectAll = 0;
        QelInvalidate(window, 0);
    } else {
        w->selectFrom = 0;
    }
    switch (key) {
    case VK_DELETE:
        if (w->style & ES_READONLY)
            return EDIT_NONE;
        if (from == to)
            to += StepForward(w, to, n);
        if (from == to || n >= TEXT_ROOM)
            return EDIT_NONE;
        Splice(window, w, from, to - from, "");
        return EDIT_CHANGED;
    case VK_LEFT:
        at -= StepBack(w, at);
        break;
    case VK_RIGHT:
        at += StepForward(w, at, n);
        break;
    case VK_HOME: /* the start of the caret's line */
        while (at && w->text[at - 1] != '\n')
            at--;
        break;
    case VK_END: /* the end of the caret's line */
        while (at < n && w->text[at] != '\r' && w->text[at] != '\n')
            at++;
        break;
    default:
        return EDIT_NONE;
    }
    w->selectAll = 0;
    w->caret = (int)at;
    if (w->selectFrom == (int)at + 1)
        w->selectFrom = 0; /* back where it began: nothing selected */
    return EDIT_NONE;
}

/*
 * Tells the dialog what an edit did: EN_UPDATE, then EN_CHANGE; a character
 * refused for the length limit first sends EN_MAXTEXT, and the pair follows
 * even though the text stayed as it was, as the platform does.
 */
static void Notify(HWND window, enum EditOutcome outcome)
{
    if (outcome == EDIT_NONE)
        return;
    if (outcome == EDIT_FULL)
        QelNotifyParent(window, EN_MAXTEXT);
    QelNotifyParent(window, EN_UPDATE);
    QelNotifyParent(window, EN_CHANGE);
}

LRESULT QelEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    struct QelWindow *w = QelWindowOf(window);
    switch (message) {
    case WM_CHAR:
        if (!(w->style & (ES_READONLY | WS_DISABLED)))
            Notify(window, TypeCharacter(window, w, (uint32_t)wParam));
        return 0;
    case WM_KEYDOWN:
        Notify(window, PressKey(window, w, wParam, (lParam & QEL_KEY_SHIFT) != 0));
        return 0;
    case WM_SETTEXT:
        DefWindowProcA(window, message, wParam, lParam);
        w->selectAll = w->selectFrom = 0;
        w->caret = 0;
        w->scrollTop = w->scrollCaret = 0; /* a new text shows from its start */
        if (!(w->style & ES_MULTILINE))
            Notify(window, EDIT_CHANGED);
        return TRUE;
    case EM_SETSEL:
        w->selectFrom = 0;
        w->selectAll = wParam == 0 && (lParam == -1 || (w->text && lParam >= (LPARAM)strlen(w->text)));
        w->caret = lParam < 0 ? (int)(w->text ? strlen(w->text) : 0) : (int)lParam;
        return 0;
    case EM_LIMITTEXT:
        w->limit = wParam && wParam < 30000 ? (int)wParam : 30000;
        return 0;
    case WM_SETFOCUS:
        QelNotifyParent(window, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        w->selectAll = w->selectFrom = 0;
        QelNotifyParent(window, EN_KILLFOCUS);
        return 0;
    case WM_PAINT:
        QelPaintWindow(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
