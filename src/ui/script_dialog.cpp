#include <string.h>

#include "platform/common/ascii_case.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "script/tokens.h"
#include "ui/answers.h"
#include "ui/busy.h"
#include "ui/dialogs.h"
#include "ui/fade.h"

HWND currentDialog;
COLORREF dialogBackground;

enum {
    TEXT_SIZE = EXPANDED_SIZE, /* what ExpandVariables works in */
    WM_SILENT_ANSWER = WM_APP + 1,
    WM_COME_TO_FRONT = WM_APP + 2, /* once the dialog is shown */
    SILENT_PRESSES = 4,
};

/* Expands the %% sequences in the texts of a message dialog, so that a
   template text can name the file or volume it is about. */
static void ExpandMessageTexts(HWND dialog)
{
    char text[TEXT_SIZE];
    for (int id = MESSAGE_TEXT_FIRST; id <= MESSAGE_TEXT_LAST; id++) {
        HWND control = GetDlgItem(dialog, id);
        if (!control)
            continue;
        text[0] = 0;
        GetWindowTextA(control, text, TEXT_SIZE);
        text[TEXT_SIZE - 1] = 0;
        if (!strchr(text, '%'))
            continue;
        ExpandVariables(text);
        SetWindowTextA(control, text);
    }
}

/* The message's first text (what happened), on standard error. */
static void WriteMessageText(HWND dialog)
{
    char text[TEXT_SIZE];
    if (!GetDlgItemTextA(dialog, MESSAGE_TEXT_FIRST, text, TEXT_SIZE))
        return;
    PlatformWriteError(text);
    PlatformWriteError("\n");
}

/* A one-line field takes no more than a token or a path can hold (a
   destination keeps room for its backslash), so that nothing typed there
   is refused for its length afterwards. */
static BOOL CALLBACK LimitField(HWND control, LPARAM)
{
    char name[8];
    if (GetClassNameA(control, name, sizeof name) && CompareNoCase(name, "Edit") == 0 &&
        !(GetWindowLongPtrA(control, GWL_STYLE) & ES_MULTILINE))
        SendMessageA(control, EM_LIMITTEXT, PATH_CHARACTERS - 1, 0);
    return TRUE;
}

/* The template's default push button, found by its style before the focus
   can move the default elsewhere. */
static BOOL CALLBACK FindDefaultButton(HWND control, LPARAM found)
{
    char name[8];
    if ((GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
        GetClassNameA(control, name, sizeof name) && CompareNoCase(name, "Button") == 0) {
        *(int *)found = (int)GetWindowLongPtrA(control, GWLP_ID);
        return FALSE;
    }
    return TRUE;
}

/*
 * A silent run answers each dialog as a user accepting its defaults would:
 * its default push button, pressed before it is ever shown, and pressed
 * again while the dialog stays open (a button may need two presses, such
 * as Start and then Next), a few times at most. A dialog without an
 * enabled default button, or one that never closes, cannot be answered:
 * the run ends with its own code and a line in the log.
 */
static void AnswerSilently(HWND dialog, WPARAM answer)
{
    int id = (int)(answer & 0xFFFF);
    int presses = (int)(answer >> 16);
    HWND button = id ? GetDlgItem(dialog, id) : 0;
    const char *name = AttachedDialogName(dialog);
    if (!button || !IsWindowEnabled(button) || presses >= SILENT_PRESSES) {
        LogLine("dialog cannot be answered in a silent run", name ? name : "");
        FatalExit(MESSAGE_NONE, EXIT_NO_ANSWER);
    }
    SendMessageA(dialog, WM_COMMAND, (WPARAM)id, (LPARAM)button);
    if (!quitting && AttachedDialogName(dialog))
        PostMessageA(dialog, WM_SILENT_ANSWER, (WPARAM)(id | (presses + 1) << 16), 0);
}

int DefaultButtonId(HWND dialog)
{
    int id = 0;
    EnumChildWindows(dialog, FindDefaultButton, (LPARAM)&id);
    return id;
}

void AnswerDialogSilently(HWND dialog)
{
    PostMessageA(dialog, WM_SILENT_ANSWER, (WPARAM)DefaultButtonId(dialog), 0);
}

/* 1 for a button of the plain push kind (not the default one, not a box). */
static int IsPlainPushButton(HWND control)
{
    char name[8];
    return (GetWindowLongPtrA(control, GWL_STYLE) & BS_TYPEMASK) == BS_PUSHBUTTON &&
           GetClassNameA(control, name, sizeof name) && CompareNoCase(name, "Button") == 0;
}

/* The first control that takes the focus by Tab, shown and enabled, but
   a plain push button (Back, Stop, Cancel). */
static BOOL CALLBACK FindFirstFocus(HWND control, LPARAM found)
{
    LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
    if ((style & (WS_TABSTOP | WS_VISIBLE | WS_DISABLED)) != (WS_TABSTOP | WS_VISIBLE) || IsPlainPushButton(control))
        return TRUE;
    *(HWND *)found = control;
    return FALSE;
}

/*
 * The focus starts where the initialisation block left the dialog: on its
 * first enabled control that Tab reaches, else on its default button, so
 * that Enter never presses a plain button (Stop) by surprise. A field opens
 * with its text selected, a longer text (the licence) at its top with
 * nothing selected.
 */
static void SetInitialFocus(HWND dialog, int defaultId)
{
    HWND first = 0;
    EnumChildWindows(dialog, FindFirstFocus, (LPARAM)&first);
    if (!first && defaultId && IsWindowEnabled(GetDlgItem(dialog, defaultId)))
        first = GetDlgItem(dialog, defaultId);
    if (!first)
        return;
    SetFocus(first);
    char name[8];
    if (GetClassNameA(first, name, sizeof name) && CompareNoCase(name, "Edit") == 0)
        SendMessageA(first, EM_SETSEL, 0, GetWindowLongPtrA(first, GWL_STYLE) & ES_MULTILINE ? 0 : -1);
}

/* Attaches the name copy, runs the initialisation block and sets the focus.
   The run's first dialog comes to the front. Returns 0: the focus is set. */
static INT_PTR OnInitDialog(HWND dialog, LPARAM nameCopy)
{
    static int shownBefore;
    currentDialog = dialog;
    EnumChildWindows(dialog, LimitField, 0);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, nameCopy);
    if (nameCopy && DialogNameKind((const char *)nameCopy) == DIALOG_MESSAGE)
        ExpandMessageTexts(dialog);
    int defaultId = DefaultButtonId(dialog);
    RunDialogBlock(dialog, 0);
    /* a silent run shows no message: what it says goes to the console */
    if (runOptions.silent && nameCopy && DialogNameKind((const char *)nameCopy) == DIALOG_MESSAGE)
        WriteMessageText(dialog);
    /* an answers file answers first; its end leaves the rest to the defaults */
    if (runOptions.silent && !quitting && !AnswersPending())
        PostMessageA(dialog, WM_SILENT_ANSWER, (WPARAM)defaultId, 0);
    if (quitting || !AttachedDialogName(dialog))
        return 0;
    SetInitialFocus(dialog, defaultId);
    if (!shownBefore++)
        PostMessageA(dialog, WM_COME_TO_FRONT, 0, 0);
    return 0;
}

/*
 * A message dialog whose script gives no block for the command ends on OK,
 * Retry and Cancel with that answer (Cancel without a Cancel button, the
 * close box or Escape, is OK), with ANSWER_QUIET when its check box asks
 * for no more such messages: the program's messages must be answerable
 * without any script support. What Cancel stops is for its caller to say.
 */
static void AnswerMessageDialog(HWND dialog, int commandId)
{
    if (commandId != IDOK && commandId != IDCANCEL && commandId != IDRETRY)
        return;
    if (commandId == IDCANCEL && !GetDlgItem(dialog, IDCANCEL))
        commandId = IDOK;
    if (IsDlgButtonChecked(dialog, MESSAGE_QUIET_ID) == BST_CHECKED)
        commandId |= ANSWER_QUIET;
    currentDialog = GetParent(dialog);
    ReleaseDialogName(dialog);
    EndDialog(dialog, commandId);
}

/* Runs the block for the command's identifier, whatever the notification. */
static INT_PTR OnCommand(HWND dialog, WPARAM wParam)
{
    int commandId = LOWORD(wParam);
    if (HoldCommand(dialog, commandId))
        return 1;
    const char *name = AttachedDialogName(dialog);
    int message = name && DialogNameKind(name) == DIALOG_MESSAGE;
    if (RunDialogBlock(dialog, commandId))
        return 1;
    if (message)
        AnswerMessageDialog(dialog, commandId);
    return 0;
}

/* The fade colours for a fading control, else the script's background. */
static INT_PTR OnCtlColor(HDC context, HWND control)
{
    for (uint32_t i = 0; i < fadeCount; i++) {
        if (fadeControls[i] == control) {
            SetBkColor(context, fadeBackground);
            SetTextColor(context, fadeCurrent[i]);
            return (INT_PTR)fadeBrush;
        }
    }
    if (dialogBrush && dialogBackground) {
        SetBkColor(context, dialogBackground);
        return (INT_PTR)dialogBrush;
    }
    return 0;
}

/* The procedure of every dialog the script or the program opens by name. */
INT_PTR CALLBACK ScriptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog, lParam);
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    case WM_SILENT_ANSWER:
        AnswerSilently(dialog, wParam);
        return 1;
    case WM_COME_TO_FRONT:
        SetForegroundWindow(dialog);
        return 1;
    case WM_DESTROY:
        /* A dialog destroyed with its owner (Abort destroys the main
           window) was never ended by CloseDialog: its name goes now. */
        ReleaseDialogName(dialog);
        return 0;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
        return OnCtlColor((HDC)wParam, (HWND)lParam);
    }
    return 0;
}
