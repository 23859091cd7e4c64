/*
 * The built-in control classes (buttons, static texts; edit fields have
 * edit_field.cpp), the dialog window's own procedure and the default
 * window procedure.
 */
#include <string.h>

#include "platform/common/text_form.h"
#include "platform/linux/window_system.h"

/* Tells the parent of a control what happened to it through WM_COMMAND. */
void QelNotifyParent(HWND control, int code)
{
    struct QelWindow *w = QelWindowOf(control);
    if (w && (w->style & WS_CHILD))
        SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(w->id, code), (LPARAM)control);
}

/* The control-colour message a window sends before it paints. */
static UINT ColourMessage(struct QelWindow *w)
{
    switch (w->kind) {
    case KIND_DIALOG:
        return WM_CTLCOLORDLG;
    case KIND_BUTTON: {
        DWORD type = w->style & BS_TYPEMASK;
        return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC;
    }
    case KIND_EDIT:
        return (w->style & (ES_READONLY | WS_DISABLED)) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    case KIND_LIST:
        return WM_CTLCOLORLISTBOX;
    default:
        return WM_CTLCOLORSTATIC;
    }
}

/*
 * Paints a window: asks the dialog (the parent, or the dialog itself) for
 * the colours and keeps them. A zero answer means the system's colours.
 */
void QelPaintWindow(HWND window)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w)
        return;
    UINT message = ColourMessage(w);
    struct QelDeviceContext context = {0x000000, 0xFFFFFF};
    HWND asked = w->kind == KIND_DIALOG ? window : w->parent;
    LRESULT brush = SendMessageA(asked, message, (WPARAM)&context, (LPARAM)window);
    if (!QelWindowOf(window))
        return;
    if (!brush) {
        context.textColour = GetSysColor((w->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        context.backColour = GetSysColor(message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ? COLOR_WINDOW
                                                                                                     : COLOR_BTNFACE);
    }
    w->colourMessage = message;
    w->textColour = context.textColour;
    w->backColour = context.backColour;
    w->brush = (HBRUSH)brush;
    w->paints++;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        QelSetText(window, (const char *)lParam);
        QelInvalidate(window, 0);
        return TRUE;
    case WM_GETTEXT: {
        int size = (int)wParam;
        char *out = (char *)lParam;
        if (size <= 0 || !out)
            return 0;
        QelCopyText(out, size, w->text);
        return (LRESULT)strlen(out);
    }
    case WM_GETTEXTLENGTH:
        return w->text ? (LRESULT)strlen(w->text) : 0;
    case WM_SETFONT:
        w->font = (HFONT)wParam;
        if (lParam)
            QelInvalidate(window, 0);
        return 0;
    case WM_GETFONT:
        return (LRESULT)w->font;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

/* The highest check state a button of this type can take. */
static int MaxCheck(DWORD style)
{
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return BST_CHECKED;
    case BS_3STATE:
    case BS_AUTO3STATE:
        return BST_INDETERMINATE;
    default:
        return BST_UNCHECKED;
    }
}

/* A click: the button takes the focus, an automatic one changes its state. */
static void ClickButton(HWND window, struct QelWindow *w)
{
    if (w->style & WS_DISABLED)
        return;
    DWORD type = w->style & BS_TYPEMASK;
    if (type != BS_GROUPBOX)
        SetFocus(window);
    if (!QelWindowOf(window))
        return;
    if (type == BS_AUTOCHECKBOX)
        w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    else if (type == BS_AUTO3STATE)
        w->check = (w->check + 1) % 3;
    else if (type == BS_AUTORADIOBUTTON)
        w->check = BST_CHECKED;
    QelInvalidate(window, 0);
    QelNotifyParent(window, BN_CLICKED);
}

LRESULT QelButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    struct QelWindow *w = QelWindowOf(window);
    switch (message) {
    case BM_GETCHECK:
        return w->check;
    case BM_SETCHECK: {
        int check = (int)wParam, most = MaxCheck(w->style);
        w->check = check > most ? most : check < 0 ? 0 : check;
        QelInvalidate(window, 0);
        return 0;
    }
    case BM_CLICK:
        ClickButton(window, w);
        return 0;
    case WM_PAINT:
        QelPaintWindow(window);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT QelStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        QelPaintWindow(window);
        return 0;
    }
    LRESULT result = DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_SETTEXT)
        QelTerminalShowChange(); /* a label shows its new text at once, as the platform's does */
    return result;
}

/* A dialog's default handling of what its own procedure left alone. */
static LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: /* the close box cancels, also while the Cancel button is disabled */
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        return 0;
    case WM_NEXTDLGCTL: /* the next control that takes the focus, as Tab gives */
        QelDialogKey(dialog, VK_TAB);
        return 0;
    case WM_PAINT:
        QelPaintWindow(dialog);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return 0;
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}

/*
 * The window procedure of every dialog: the dialog's own procedure sees
 * each message first. For the colour messages, WM_INITDIALOG and
 * WM_CHARTOITEM its answer is the result; otherwise a non-zero answer
 * means it handled the message.
 */
LRESULT QelDialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    struct QelWindow *d = QelWindowOf(dialog);
    INT_PTR handled = d->dialogProc ? d->dialogProc(dialog, message, wParam, lParam) : 0;
    if ((message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG ||
        message == WM_CHARTOITEM)
        return handled;
    if (handled || !QelWindowOf(dialog))
        return 0;
    return DefaultDialogMessage(dialog, message, wParam, lParam);
}

/*
 * The driver's input: QEL_WM_FOCUS gives a control the focus (lParam
 * non-zero selects an edit field's text); QEL_WM_TYPE types the text at
 * lParam into an edit field, replacing what it held, one character at a
 * time (WM_CHAR carries a character's Unicode value here).
 */
void QelDeliverInput(const MSG *msg)
{
    struct QelWindow *w = QelWindowOf(msg->hwnd);
    if (!w)
        return;
    if (msg->message == QEL_WM_FOCUS) {
        SetFocus(msg->hwnd);
        if (w->kind == KIND_EDIT && msg->lParam && GetFocus() == msg->hwnd)
            w->selectAll = 1;
        return;
    }
    char text[1024];
    QelCopyText(text, sizeof text, (const char *)msg->lParam);
    SetFocus(msg->hwnd);
    if (!QelWindowOf(msg->hwnd))
        return;
    w->selectAll = 1;
    if (!text[0])
        SendMessageA(msg->hwnd, WM_CHAR, VK_BACK, 0);
    for (const char *p = text; *p && QelWindowOf(msg->hwnd);)
        SendMessageA(msg->hwnd, WM_CHAR, (WPARAM)NextUtf8(&p), 0);
}
