#include <string.h>

#include "extract/ascii_case.h"
#include "extract/fatal.h"
#include "script/tokens.h"
#include "shell/run_log.h"
#include "shell/run_options.h"
#include "ui/answers.h"
#include "shell/messages.h"
#include "shell/run_state.h"
#include "ui/dialogs.h"
#include "ui/fade.h"

HWND currentDialog;
COLORREF dialogBackground;

enum {
    TEXT_SIZE = 260,
    WM_SILENT_ANSWER = WM_APP + 1,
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

/* A one-line field takes no more than a token or a path can hold (a
   destination keeps room for its backslash), so that nothing typed there
   is refused for its length afterwards. */
static BOOL CALLBACK LimitField(HWND control, LPARAM)
{
    char name[8];
    if (GetClassNameA(control, name, sizeof name) && CompareNoCase(name, "Edit") == 0 &&
        !(GetWindowLongPtrA(control, GWL_STYLE) & ES_MULTILINE))
        SendMessageA(control, EM_LIMITTEXT, PATH_SIZE - 2, 0);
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

/* Attaches the name copy and runs the initialisation block. Returns 1 so
   that the window system sets the focus. */
static INT_PTR OnInitDialog(HWND dialog, LPARAM nameCopy)
{
    currentDialog = dialog;
    EnumChildWindows(dialog, LimitField, 0);
    SetWindowLongPtrA(dialog, GWLP_USERDATA, nameCopy);
    if (nameCopy && DialogNameKind((const char *)nameCopy) == DIALOG_MESSAGE)
        ExpandMessageTexts(dialog);
    int defaultId = DefaultButtonId(dialog);
    RunDialogBlock(dialog, 0);
    /* an answers file answers first; its end leaves the rest to the defaults */
    if (runOptions.silent && !quitting && !AnswersPending())
        PostMessageA(dialog, WM_SILENT_ANSWER, (WPARAM)defaultId, 0);
    return 1;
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
            SetBkColor(context, GetSysColor(COLOR_MENU));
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
