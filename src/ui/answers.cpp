#include "ui/answers.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/common/answer_lines.h"
#include "platform/common/ascii_case.h"
#include "run/fatal.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "script/text.h"
#include "ui/busy.h"
#include "ui/dialogs.h"

enum { ANSWERS_MAX = 0x10000 };

HWND passwordDialog;

static AnswerLines answers;

/* Ends the run: the answers do not fit what happens. The line (null for
   none) is shown as the file has it. */
[[noreturn]] static void AnswerFails(int number, const char *line, const char *why)
{
    char where[PATH_SIZE + 32] = "answers line ";
    FormatNumber(where + 13, number);
    if (line) {
        size_t length = strlen(where);
        where[length++] = ' ';
        where[length++] = '(';
        CopyBounded(where + length, sizeof where - length - 1, line);
        strcat(where, ")");
    }
    LogLine(where, why);
    PlatformWriteError(where);
    PlatformWriteError(": ");
    PlatformWriteError(why);
    PlatformWriteError("\n");
    FatalExit(MESSAGE_NONE, EXIT_NO_ANSWER);
}

/* 1 when the dialog is NAME: its template's name or its caption. */
static int DialogIs(HWND dialog, const char *name)
{
    char caption[PATH_SIZE];
    const char *own = dialog == passwordDialog ? DIALOG_PASSWORD : AttachedDialogName(dialog);
    if (own && CompareNoCase(own, name) == 0)
        return 1;
    return GetWindowTextA(dialog, caption, sizeof caption) > 0 && CompareNoCase(caption, name) == 0;
}

static int TypeText(HWND field, const char *text)
{
    SetFocus(field);
    return SetWindowTextA(field, text) != 0;
}

/* Enter presses the default button, Escape is Cancel, Tab moves the focus. */
static int PressKey(HWND dialog, int key)
{
    if (key == VK_RETURN) {
        int id = DefaultButtonId(dialog);
        return id && PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
    }
    if (key == VK_ESCAPE)
        return PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return PostMessageA(dialog, WM_NEXTDLGCTL, 0, 0);
}

/* The folder browser takes its line itself when it opens (TakeFolderAnswer). */
static const AnswerHost moduleAnswerHost = {DialogIs, TypeText, PressKey, 0, AnswerFails};

int LoadAnswers()
{
    if (!runOptions.answers[0])
        return 1;
    FILE *file = PlatformOpenFile(runOptions.answers, "rb");
    if (!file)
        return 0;
    char *text = (char *)malloc(ANSWERS_MAX);
    size_t n = text ? fread(text, 1, ANSWERS_MAX, file) : 0;
    fclose(file);
    if (!text)
        return 0;
    int added = AddAnswers(&answers, text, n);
    free(text);
    return added;
}

int AnswersPending()
{
    int number;
    return NextAnswer(&answers, &number) != 0;
}

/* The dialog waiting for input: the password dialog, else the innermost of
   the script's and the program's dialogs. */
static HWND WaitingDialog()
{
    if (passwordDialog)
        return passwordDialog;
    return currentDialog && currentDialog != mainWindow ? currentDialog : 0;
}

void AnswerStep()
{
    HWND dialog = WaitingDialog();
    if (!dialog || HoldsInput(dialog))
        return;
    int result = StepAnswers(&answers, &moduleAnswerHost, dialog);
    int number;
    const char *line = NextAnswer(&answers, &number);
    if (result == ANSWERS_NOT_FOR_THIS)
        AnswerFails(number, line, "the line is for another dialog than the one waiting for input");
    if (result != ANSWERS_NONE_LEFT)
        return;
    /* the file has given all it has: a silent run takes the defaults */
    if (runOptions.silent) {
        AnswerDialogSilently(dialog);
        return;
    }
    AnswerFails(answers.lines + 1, 0, "a dialog waits for an answer the answers file does not give (add /S to take its defaults)");
}

int TakeFolderAnswer(char *out, int size)
{
    const char *rest;
    if (!TakeAnswer(&answers, "folder", &rest, 1))
        return 0;
    strncpy(out, rest, (size_t)size - 1);
    out[size - 1] = 0;
    return 1;
}
