#include "ui/answers.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "run/ascii_case.h"
#include "run/fatal.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "ui/busy.h"
#include "ui/dialogs.h"

enum { ANSWERS_MAX = 0x10000, CHECK_CLICKS = 3 };

HWND passwordDialog;

static char *answers;     /* the file's text, each line ended by a NUL */
static char *answersEnd;
static char *nextLine;    /* the line to carry out next, or null at the end */
static int lineNumber;
static DWORD holdUntil;   /* a "wait" under way: when it ends */
static int holding;
static int clicks;        /* clicks a "check" line has made */

/* The first line from line on that is not blank or a comment; null at the end. */
static char *Significant(char *line)
{
    while (line < answersEnd) {
        while (*line == ' ' || *line == '\t')
            line++;
        if (*line && *line != '#')
            return line;
        line += strlen(line) + 1;
        lineNumber++;
    }
    return 0;
}

int LoadAnswers()
{
    if (!runOptions.answers[0])
        return 1;
    FILE *file = PlatformOpenFile(runOptions.answers, "rb");
    if (!file)
        return 0;
    answers = (char *)calloc(1, ANSWERS_MAX + 2);
    if (!answers) {
        fclose(file);
        return 0;
    }
    size_t n = fread(answers, 1, ANSWERS_MAX, file);
    fclose(file);
    answersEnd = answers + n;
    /* lines end at LF (a CR before it goes); two NULs end the text */
    for (size_t i = 0; i < n; i++)
        if (answers[i] == '\n' || answers[i] == '\r')
            answers[i] = 0;
    lineNumber = 1;
    nextLine = Significant(answers);
    return 1;
}

int AnswersPending()
{
    return nextLine != 0;
}

/* Moves to the line after the current one. */
static void Advance()
{
    clicks = 0;
    holding = 0;
    lineNumber++;
    nextLine = Significant(nextLine + strlen(nextLine) + 1);
}

/* Ends the run: the answers do not fit what happens. */
[[noreturn]] static void AnswerFails(const char *why)
{
    char where[32] = "answers line ";
    FormatNumber(where + strlen(where), lineNumber);
    LogLine(where, why);
    PlatformWriteError(where);
    PlatformWriteError(": ");
    PlatformWriteError(why);
    PlatformWriteError("\n");
    FatalExit(MESSAGE_NONE, EXIT_NO_ANSWER);
}

/* The dialog waiting for input: the password dialog, else the innermost of
   the script's and the program's dialogs. */
static HWND WaitingDialog()
{
    if (passwordDialog)
        return passwordDialog;
    return currentDialog && currentDialog != mainWindow ? currentDialog : 0;
}

/* 1 when the dialog is NAME: its template's name or its caption. */
static int DialogIs(HWND dialog, const char *name)
{
    char caption[PATH_SIZE];
    const char *own = dialog == passwordDialog ? "Password" : AttachedDialogName(dialog);
    if (own && CompareNoCase(own, name) == 0)
        return 1;
    return GetWindowTextA(dialog, caption, sizeof caption) > 0 && CompareNoCase(caption, name) == 0;
}

/* The control a line names by its number (advancing *text past it), or null. */
static HWND NamedControl(HWND dialog, const char **text)
{
    char *end;
    long id = strtol(*text, &end, 10);
    if (end == *text)
        return 0;
    *text = *end == ' ' ? end + 1 : end;
    return GetDlgItem(dialog, (int)id);
}

/* A control a line acts on must be there and take input. */
static HWND UsableControl(HWND dialog, const char **text)
{
    HWND control = NamedControl(dialog, text);
    if (!control || !IsWindowEnabled(control))
        AnswerFails("the dialog has no such control, or it takes no input now");
    return control;
}

/* 1 when the verb begins line (as a word); *rest then points past it. */
static int Verb(const char *line, const char *verb, const char **rest)
{
    size_t n = strlen(verb);
    if (ComparePrefixNoCase(line, verb, (int)n) != 0 || (line[n] && line[n] != ' ' && line[n] != '\t'))
        return 0;
    *rest = line + n + (line[n] != 0);
    return 1;
}

/*
 * Carries out the current line for the waiting dialog. Returns 1 when it
 * acted (the dialog needs a turn before the next line), 0 when the line
 * was taken without acting, -1 when it waits (a "wait" under way).
 */
static int CarryOut(HWND dialog, const char *line)
{
    const char *rest;
    if (Verb(line, "dialog", &rest)) {
        if (!DialogIs(dialog, rest))
            AnswerFails("another dialog waits for input");
        return 0;
    }
    if (Verb(line, "wait", &rest)) {
        if (!holding) {
            holding = 1;
            holdUntil = GetTickCount() + (DWORD)atol(rest);
        }
        return (LONG)(GetTickCount() - holdUntil) < 0 ? -1 : 0;
    }
    if (Verb(line, "message", &rest))
        return 0; /* this program asks nothing in message boxes */
    if (Verb(line, "type", &rest)) {
        HWND field = UsableControl(dialog, &rest);
        SetFocus(field);
        SetWindowTextA(field, rest);
        return 1;
    }
    if (Verb(line, "press", &rest)) {
        PostMessageA(UsableControl(dialog, &rest), BM_CLICK, 0, 0);
        return 1;
    }
    if (Verb(line, "check", &rest)) {
        HWND box = UsableControl(dialog, &rest);
        int state = atoi(rest);
        if ((int)SendMessageA(box, BM_GETCHECK, 0, 0) == state)
            return 0;
        if (clicks++ == CHECK_CLICKS)
            AnswerFails("the check box does not take that state");
        PostMessageA(box, BM_CLICK, 0, 0);
        return -1;
    }
    if (Verb(line, "expect", &rest)) {
        HWND control = NamedControl(dialog, &rest);
        char text[PATH_SIZE * 2];
        text[0] = 0;
        if (control)
            GetWindowTextA(control, text, sizeof text);
        if (!control || strcmp(text, rest) != 0)
            AnswerFails("the control does not show the text expected");
        return 0;
    }
    if (Verb(line, "enter", &rest)) {
        int id = DefaultButtonId(dialog);
        if (!id)
            AnswerFails("the dialog has no default button");
        PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
        return 1;
    }
    if (Verb(line, "escape", &rest)) {
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return 1;
    }
    if (Verb(line, "close", &rest)) {
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 1;
    }
    if (Verb(line, "tab", &rest)) {
        PostMessageA(dialog, WM_NEXTDLGCTL, 0, 0);
        return 1;
    }
    AnswerFails("not an answer this program understands (or a folder answer with no folder browser open)");
}

void AnswerStep()
{
    HWND dialog = WaitingDialog();
    if (!dialog || HoldsInput(dialog))
        return;
    while (nextLine) {
        int acted = CarryOut(dialog, nextLine);
        if (acted < 0)
            return;
        Advance();
        if (acted)
            return;
    }
    /* the file has given all it has: a silent run takes the defaults */
    if (runOptions.silent) {
        AnswerDialogSilently(dialog);
        return;
    }
    AnswerFails("a dialog waits for an answer the answers file does not give (add /S to take its defaults)");
}

int TakeFolderAnswer(char *out, int size)
{
    const char *rest;
    if (!nextLine || !Verb(nextLine, "folder", &rest))
        return 0;
    strncpy(out, rest, (size_t)size - 1);
    out[size - 1] = 0;
    Advance();
    return 1;
}
