/*
 * Modal dialog boxes: creation from a template, the modal loop with its
 * keyboard handling and idle notification, and the dialog item calls.
 */
#include <stdio.h>
#include <string.h>

#include "platform/common/text_form.h"
#include "platform/linux/window_system.h"

HWND qelModalStack[MODAL_DEPTH];
int qelModalDepth;

/* The template name as text: the name itself, or "#" and the number. */
void QelTemplateName(LPCSTR name, char *out, int size)
{
    if (IS_INTRESOURCE(name))
        snprintf(out, (size_t)size, "#%u", (unsigned)LOWORD(name));
    else
        QelCopyText(out, size, name);
}

/* Non-zero when window is the dialog or lies inside it. */
static int InDialog(HWND dialog, HWND window)
{
    for (int depth = 0; window && depth < WINDOW_SLOTS; depth++) {
        if (window == dialog)
            return 1;
        struct QelWindow *w = QelWindowOf(window);
        if (!w || !(w->style & WS_CHILD))
            return 0;
        window = w->parent;
    }
    return 0;
}

/* Non-zero when the control can take the focus by Tab. */
static int TakesFocus(HWND control)
{
    struct QelWindow *w = QelWindowOf(control);
    return w && (w->style & WS_TABSTOP) && w->visible && !(w->style & WS_DISABLED);
}

/* The next control after `from` (or the first) that takes the focus; wraps. */
static HWND NextTabStop(HWND dialog, HWND from)
{
    HWND start = InDialog(dialog, from) && from != dialog ? QelNextChild(dialog, from) : QelFirstChild(dialog);
    for (HWND c = start; c; c = QelNextChild(dialog, c))
        if (TakesFocus(c))
            return c;
    for (HWND c = QelFirstChild(dialog); c && c != start; c = QelNextChild(dialog, c))
        if (TakesFocus(c))
            return c;
    return 0;
}

/* The control before `from` (or the last) that takes the focus; wraps. */
static HWND PreviousTabStop(HWND dialog, HWND from)
{
    HWND before = 0, last = 0;
    for (HWND c = QelFirstChild(dialog); c; c = QelNextChild(dialog, c)) {
        if (c == from)
            before = last;
        if (TakesFocus(c))
            last = c;
    }
    return before ? before : last;
}

/*
 * The control a dialog opens with the focus on, as the platform's dialog
 * manager chooses it after the initialisation (which may have disabled or
 * hidden the one it was told of): the first that takes the focus by Tab,
 * else the first shown, enabled control.
 */
static HWND FirstFocus(HWND dialog)
{
    HWND first = NextTabStop(dialog, 0);
    for (HWND c = QelFirstChild(dialog); c && !first; c = QelNextChild(dialog, c))
        if (QelWindowOf(c)->visible && !(QelWindowOf(c)->style & WS_DISABLED))
            first = c;
    return first;
}

/* Gives a control the focus; an edit field reached this way selects its text. */
static void FocusControl(HWND control)
{
    SetFocus(control);
    struct QelWindow *w = QelWindowOf(control);
    if (w && w->kind == KIND_EDIT && GetFocus() == control)
        w->selectAll = 1;
}

/* Non-zero when the control can take the focus by an arrow key: visible and enabled. */
static int Reachable(HWND control)
{
    struct QelWindow *w = QelWindowOf(control);
    return w && w->visible && !(w->style & WS_DISABLED);
}

/*
 * The control an arrow key moves the focus to: the next (or previous) one
 * that can take it within the focused control's group, the controls from
 * one with WS_GROUP up to the next with it, round to the group's start.
 */
static HWND NextInGroup(HWND dialog, HWND from, int previous)
{
    HWND start = QelFirstChild(dialog), end = 0;
    for (HWND c = QelFirstChild(dialog); c && c != from; c = QelNextChild(dialog, c))
        if (QelWindowOf(c)->style & WS_GROUP)
            start = c;
    if (from != start && (QelWindowOf(from)->style & WS_GROUP))
        start = from;
    for (HWND c = QelNextChild(dialog, start); c && !end; c = QelNextChild(dialog, c))
        if (QelWindowOf(c)->style & WS_GROUP)
            end = c;
    HWND found = 0, last = 0;
    int passed = 0;
    for (HWND c = start; c && c != end; c = QelNextChild(dialog, c)) {
        if (c == from) {
            passed = 1;
            if (previous && last)
                return last;
            continue;
        }
        if (!Reachable(c))
            continue;
        if (!previous && passed)
            return c;
        if (!found)
            found = c; /* the first, where going on wraps to */
        last = c;      /* the last, where going back wraps to */
    }
    return previous ? last : found;
}

/* The identifier Enter presses: a focused push button, the default button, or IDOK. */
static int DefaultId(HWND dialog)
{
    struct QelWindow *f = QelWindowOf(GetFocus());
    if (f && f->kind == KIND_BUTTON && InDialog(dialog, GetFocus()) &&
        ((f->style & BS_TYPEMASK) == BS_PUSHBUTTON || (f->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON))
        return f->id;
    for (HWND c = QelFirstChild(dialog); c; c = QelNextChild(dialog, c)) {
        struct QelWindow *w = QelWindowOf(c);
        if (w->kind == KIND_BUTTON && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return w->id;
    }
    return IDOK;
}

/* The dialog's answer to a key: Enter, Escape, Tab (back with Shift), Space and the arrows. */
static void DialogKey(HWND dialog, int key, int shift)
{
    HWND focus = GetFocus();
    struct QelWindow *f = InDialog(dialog, focus) ? QelWindowOf(focus) : 0;
    switch (key) {
    case VK_RETURN: {
        if (f && f->kind == KIND_EDIT && (f->style & ES_MULTILINE) && (f->style & ES_WANTRETURN)) {
            SendMessageA(focus, WM_CHAR, '\r', 0);
            return;
        }
        int id = DefaultId(dialog);
        HWND button = GetDlgItem(dialog, id);
        if (!button || IsWindowEnabled(button))
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
        return;
    }
    case VK_ESCAPE:
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        return;
    case VK_TAB: {
        HWND next = shift ? PreviousTabStop(dialog, InDialog(dialog, focus) ? focus : 0) : NextTabStop(dialog, focus);
        if (next)
            FocusControl(next);
        return;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: /* an edit field and a list keep the arrows; elsewhere they move within the group */
        if (f && f->kind != KIND_EDIT && f->kind != KIND_LIST) {
            HWND next = NextInGroup(dialog, focus, key == VK_LEFT || key == VK_UP);
            if (next)
                FocusControl(next);
        } else if (f) {
            SendMessageA(focus, WM_KEYDOWN, (WPARAM)key, shift ? QEL_KEY_SHIFT : 0);
        }
        return;
    case VK_SPACE:
        if (f && f->kind == KIND_BUTTON)
            SendMessageA(focus, BM_CLICK, 0, 0);
        else if (f)
            SendMessageA(focus, WM_CHAR, ' ', 0);
        return;
    default:
        if (f)
            SendMessageA(focus, WM_KEYDOWN, (WPARAM)key, shift ? QEL_KEY_SHIFT : 0);
        return;
    }
}

/* Posts a key to the dialog as the keyboard would: to its focused control. */
void QelDialogKey(HWND dialog, int key)
{
    HWND focus = GetFocus();
    PostMessageA(InDialog(dialog, focus) ? focus : dialog, WM_KEYDOWN, (WPARAM)key, 0);
}

void QelDialogShiftKey(HWND dialog, int key)
{
    HWND focus = GetFocus();
    PostMessageA(InDialog(dialog, focus) ? focus : dialog, WM_KEYDOWN, (WPARAM)key, QEL_KEY_SHIFT);
}

static int UpperAscii(int c)
{
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

/* Non-zero when a control's text marks c as its mnemonic ("&c", in either case). */
static int HasMnemonic(const char *text, int c)
{
    for (const char *p = text; p && *p; p++) {
        if (*p != '&' || !p[1])
            continue;
        if (p[1] == '&') {
            p++; /* "&&" shows an ampersand */
            continue;
        }
        const char *letter = p + 1;
        uint32_t m = NextUtf8(&letter);
        return m == (uint32_t)c || (m < 0x80 && c < 0x80 && UpperAscii((int)m) == UpperAscii(c));
    }
    return 0;
}

/*
 * A typed mnemonic, searched from the control after the focus round to it:
 * a push button is pressed, a check box is focused and clicked, a label or
 * group box gives the focus to the next control that takes it. 0 when no
 * visible, enabled control has it.
 */
static int PressMnemonic(HWND dialog, int c)
{
    HWND focus = GetFocus();
    HWND start = InDialog(dialog, focus) && focus != dialog ? QelNextChild(dialog, focus) : 0;
    HWND control = 0;
    for (int pass = 0; pass < 2 && !control; pass++)
        for (HWND w = pass ? QelFirstChild(dialog) : start; w && !(pass && w == start); w = QelNextChild(dialog, w)) {
            struct QelWindow *x = QelWindowOf(w);
            if (x->visible && !(x->style & WS_DISABLED) && x->kind != KIND_EDIT && HasMnemonic(x->text, c)) {
                control = w;
                break;
            }
        }
    struct QelWindow *w = QelWindowOf(control);
    if (!w)
        return 0;
    DWORD type = w->style & BS_TYPEMASK;
    if (w->kind == KIND_BUTTON && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
        SendMessageA(control, BM_CLICK, 0, 0);
    } else if (w->kind == KIND_BUTTON && type != BS_GROUPBOX) {
        FocusControl(control);
        SendMessageA(control, BM_CLICK, 0, 0);
    } else {
        HWND next = NextTabStop(dialog, control);
        if (next)
            FocusControl(next);
    }
    return 1;
}

/*
 * Handles a dialog's keyboard messages; 0 when the message is not one.
 * A character with Alt, or one typed to a control other than an edit
 * field or a list, is a mnemonic (nothing happens when no control has it).
 */
static int DialogMessage(HWND dialog, const MSG *msg)
{
    if (!InDialog(dialog, msg->hwnd))
        return 0;
    struct QelWindow *target = QelWindowOf(msg->hwnd);
    int wantsCharacters = target && (target->kind == KIND_EDIT || target->kind == KIND_LIST);
    if (msg->message == WM_SYSCHAR || (msg->message == WM_CHAR && target && !wantsCharacters)) {
        PressMnemonic(dialog, (int)msg->wParam);
        return 1;
    }
    if (msg->message != WM_KEYDOWN)
        return 0;
    DialogKey(dialog, (int)msg->wParam, (msg->lParam & QEL_KEY_SHIFT) != 0);
    return 1;
}

/*
 * Runs the modal loop until the dialog ends or goes away. While the queue
 * is empty the owner gets WM_ENTERIDLE, then the loop waits for input.
 * A quit message ends the loop and is posted again for the outer loop.
 */
static void ModalLoop(HWND dialog, HWND owner)
{
    struct QelWindow *d = QelWindowOf(dialog);
    unsigned order = d->order;
    int idleSent = 0;
    MSG msg;
    while (QelWindowOf(dialog) && d->order == order && !d->ended) {
        if (QelPeekMessage(&msg) == PEEK_MESSAGE) {
            idleSent = 0;
            if (msg.message == WM_QUIT) {
                PostQuitMessage((int)msg.wParam);
                return;
            }
            if (!DialogMessage(dialog, &msg))
                DispatchMessageA(&msg);
            continue;
        }
        if (!idleSent && QelWindowOf(owner) && !(d->style & DS_NOIDLEMSG)) {
            idleSent = 1;
            SendMessageA(owner, WM_ENTERIDLE, 0, (LPARAM)dialog);
            continue;
        }
        idleSent = 0;
        QelWaitForInput(dialog);
    }
}

static void PopModal(HWND dialog)
{
    for (int i = qelModalDepth - 1; i >= 0; i--)
        if (qelModalStack[i] == dialog) {
            memmove(&qelModalStack[i], &qelModalStack[i + 1], (size_t)(qelModalDepth - i - 1) * sizeof(HWND));
            qelModalDepth--;
            return;
        }
}

/*
 * Shows a modal dialog from the named template and returns what EndDialog
 * was given, or -1 when there is no such template or no room for it, or
 * when the dialog was destroyed before it was shown.
 */
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc, LPARAM param)
{
    (void)instance;
    const struct QelDialogTemplate *t = QelFindDialogTemplate(templateName);
    if (!t || qelModalDepth == MODAL_DEPTH)
        return -1;
    if (!QelWindowOf(owner))
        owner = 0;
    HWND dialog = QelCreateDialogWindow(t, templateName, owner, dialogProc);
    if (!dialog)
        return -1;
    struct QelWindow *d = QelWindowOf(dialog);
    unsigned order = d->order;
    HWND oldFocus = GetFocus();
    int disabledOwner = owner && IsWindowEnabled(owner);
    if (disabledOwner)
        EnableWindow(owner, FALSE);
    qelModalStack[qelModalDepth++] = dialog;
    LRESULT focusDefault = SendMessageA(dialog, WM_INITDIALOG, (WPARAM)NextTabStop(dialog, 0), param);
    /* destroyed before it was ever shown (its owner went away): not created */
    int created = QelWindowOf(dialog) && d->order == order;
    if (created && !d->ended) {
        d->visible = 1;
        QelInvalidate(dialog, 1);
        HWND first = focusDefault ? FirstFocus(dialog) : 0;
        if (first)
            FocusControl(first);
        ModalLoop(dialog, owner);
    }
    int alive = QelWindowOf(dialog) && d->order == order;
    /* a loop left for a quit message, with no EndDialog, gives IDOK as the platform's does */
    INT_PTR result = !created ? -1 : !alive ? 0 : d->ended ? d->result : IDOK;
    PopModal(dialog);
    if (disabledOwner && QelWindowOf(owner))
        EnableWindow(owner, TRUE);
    if (alive)
        DestroyWindow(dialog);
    if (QelWindowOf(oldFocus))
        SetFocus(oldFocus);
    return result;
}

/* Marks a dialog as ended; it disappears when its modal loop next looks. */
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    struct QelWindow *d = QelWindowOf(dialog);
    if (!d || d->kind != KIND_DIALOG)
        return FALSE;
    d->ended = 1;
    d->result = result;
    d->visible = 0;
    if (InDialog(dialog, GetFocus()))
        SetFocus(0); /* the focused control learns at once that it lost the focus */
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!QelWindowOf(dialog))
        return 0;
    for (HWND c = QelFirstChild(dialog); c; c = QelNextChild(dialog, c))
        if (QelWindowOf(c)->id == id)
            return c;
    return 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    return (UINT)GetWindowTextA(item, buffer, size);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND item = GetDlgItem(dialog, id);
    if (!item)
        return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    return item ? (UINT)SendMessageA(item, BM_GETCHECK, 0, 0) : 0;
}
