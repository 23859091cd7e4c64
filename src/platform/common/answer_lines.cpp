#include "platform/common/answer_lines.h"

#include <stdlib.h>
#include <string.h>

#include "platform/common/ascii_case.h"

enum {
    NUMBER_BYTES = 4,
    CHECK_CLICKS = 3,
    SHOWN_TEXT = 520,
    KEEP_LINE = 0x10, /* with ANSWERS_ACTED: the line is carried out again next time */
};

static const char *const knownVerbs[] = {"dialog", "type", "press", "check", "enter", "escape", "tab",
                                         "close", "folder", "message", "wait", "expect"};

/* 1 when the verb begins line as a word; *rest then points past it. */
static int IsVerb(const char *line, const char *verb, const char **rest)
{
    size_t n = strlen(verb);
    if (ComparePrefixNoCase(line, verb, (int)n) != 0 || (line[n] && line[n] != ' ' && line[n] != '\t'))
        return 0;
    *rest = line + n + (line[n] != 0);
    return 1;
}

static int IsKnownLine(const char *line)
{
    const char *rest;
    for (const char *verb : knownVerbs)
        if (IsVerb(line, verb, &rest))
            return 1;
    return 0;
}

void ResetAnswers(AnswerLines *answers)
{
    free(answers->text);
    memset(answers, 0, sizeof *answers);
}

/* Keeps one significant line with its number; 0 when memory is short. */
static int KeepLine(AnswerLines *answers, const char *line, size_t length, int number)
{
    size_t needed = answers->used + NUMBER_BYTES + length + 1;
    if (needed > answers->size) {
        size_t size = needed * 2;
        char *grown = (char *)realloc(answers->text, size);
        if (!grown)
            return 0;
        answers->text = grown;
        answers->size = size;
    }
    memcpy(answers->text + answers->used, &number, NUMBER_BYTES);
    memcpy(answers->text + answers->used + NUMBER_BYTES, line, length);
    answers->text[answers->used + NUMBER_BYTES + length] = 0;
    answers->used = needed;
    return 1;
}

/* Copies a refused line for the caller's message. */
static int Refuse(int number, const char *line, size_t length, char *refused, size_t refusedSize)
{
    if (length >= refusedSize)
        length = refusedSize - 1;
    memcpy(refused, line, length);
    refused[length] = 0;
    for (size_t i = 0; i < length; i++)
        if ((unsigned char)refused[i] < ' ')
            refused[i] = '?';
    return number;
}

int AddAnswers(AnswerLines *answers, const char *text, size_t size, char *refused, size_t refusedSize)
{
    const char *end = text + size;
    while (text < end) {
        const char *lineEnd = (const char *)memchr(text, '\n', (size_t)(end - text));
        if (!lineEnd)
            lineEnd = end;
        const char *line = text;
        text = lineEnd < end ? lineEnd + 1 : end;
        int number = ++answers->lines;
        while (line < lineEnd && (*line == ' ' || *line == '\t'))
            line++;
        size_t length = (size_t)(lineEnd - line);
        while (length && (line[length - 1] == '\r' || line[length - 1] == ' ' || line[length - 1] == '\t'))
            length--;
        if (!length || line[0] == '#')
            continue;
        /* a NUL inside a line would end it early: such a line is no answer */
        if (memchr(line, 0, length) || !KeepLine(answers, line, length, number))
            return Refuse(number, line, length, refused, refusedSize);
        if (!IsKnownLine(answers->text + answers->used - length - 1)) {
            answers->used -= NUMBER_BYTES + length + 1;
            return Refuse(number, line, length, refused, refusedSize);
        }
    }
    return 0;
}

int AnswersLeft(const AnswerLines *answers)
{
    int count = 0;
    for (size_t at = answers->next; at < answers->used; at += NUMBER_BYTES + strlen(answers->text + at + NUMBER_BYTES) + 1)
        count++;
    return count;
}

const char *NextAnswer(const AnswerLines *answers, int *number)
{
    if (answers->next >= answers->used)
        return 0;
    memcpy(number, answers->text + answers->next, NUMBER_BYTES);
    return answers->text + answers->next + NUMBER_BYTES;
}

/* Moves to the line after the current one. */
static void Advance(AnswerLines *answers)
{
    answers->next += NUMBER_BYTES + strlen(answers->text + answers->next + NUMBER_BYTES) + 1;
    answers->holding = 0;
    answers->clicks = 0;
}

int TakeAnswer(AnswerLines *answers, const char *verb, const char **rest, int take)
{
    int number;
    const char *line = NextAnswer(answers, &number);
    if (!line || !IsVerb(line, verb, rest))
        return 0;
    if (take)
        Advance(answers);
    return 1;
}

/* The line being carried out, for the host's failure. */
struct Step {
    AnswerLines *answers;
    const AnswerHost *host;
    HWND dialog;
    const char *line;
    int number;
};

[[noreturn]] static void Fail(const Step *step, const char *why)
{
    step->host->fail(step->number, step->line, why);
    __builtin_unreachable();
}

/* The control a line names by its number (advancing *text past it), or null. */
static HWND NamedControl(const Step *step, const char **text)
{
    char *end;
    long id = strtol(*text, &end, 10);
    if (end == *text)
        return 0;
    *text = *end == ' ' ? end + 1 : end;
    return GetDlgItem(step->dialog, (int)id);
}

/* A control a line acts on must be there and take input. */
static HWND UsableControl(const Step *step, const char **text)
{
    HWND control = NamedControl(step, text);
    if (!control)
        Fail(step, "the dialog has no such control");
    if (!IsWindowEnabled(control))
        Fail(step, "the control takes no input now");
    return control;
}

/* What a control shows: its text, or a progress bar's position in percent. */
static void ShownText(HWND control, char *text, int size)
{
    char name[32];
    text[0] = 0;
    if (GetClassNameA(control, name, sizeof name) && CompareNoCase(name, "msctls_progress32") == 0) {
        long low = (long)SendMessageA(control, PBM_GETRANGE, TRUE, 0);
        long high = (long)SendMessageA(control, PBM_GETRANGE, FALSE, 0);
        long position = (long)SendMessageA(control, PBM_GETPOS, 0, 0);
        long percent = high > low ? (long)(((long long)(position - low) * 100) / ((long long)high - low)) : 0;
        char digits[12];
        int count = 0;
        unsigned long n = percent < 0 ? 0 : (unsigned long)percent;
        do {
            digits[count++] = (char)('0' + n % 10);
            n /= 10;
        } while (n);
        int at = 0;
        while (count && at < size - 2)
            text[at++] = digits[--count];
        text[at++] = '%';
        text[at] = 0;
        return;
    }
    GetWindowTextA(control, text, size);
}

/* A "wait MS" line: ANSWERS_WAITING until the time has passed, then 0. */
static int Wait(AnswerLines *answers, const char *rest)
{
    if (!answers->holding) {
        answers->holding = 1;
        answers->holdUntil = GetTickCount() + (DWORD)atol(rest);
    }
    return (LONG)(GetTickCount() - answers->holdUntil) < 0 ? ANSWERS_WAITING : 0;
}

/* A "check ID STATE" line: 0 once the box shows the state, else a click
   (the line stays); a box that will not take it ends the run. */
static int Check(const Step *step, const char *rest)
{
    HWND box = UsableControl(step, &rest);
    if ((int)SendMessageA(box, BM_GETCHECK, 0, 0) == atoi(rest))
        return 0;
    if (step->answers->clicks++ == CHECK_CLICKS)
        Fail(step, "the check box does not take that state");
    PostMessageA(box, BM_CLICK, 0, 0);
    return ANSWERS_ACTED | KEEP_LINE;
}

/* Keys and the close box act on the dialog as a whole: 1 when the line
   was one of them. */
static int DialogAction(const Step *step, const char *line)
{
    const char *rest;
    int key = IsVerb(line, "enter", &rest) ? VK_RETURN
              : IsVerb(line, "escape", &rest) ? VK_ESCAPE
              : IsVerb(line, "tab", &rest)    ? VK_TAB
                                              : 0;
    if (key) {
        if (!step->host->pressKey(step->dialog, key))
            Fail(step, "the dialog does not take that key");
        return 1;
    }
    if (IsVerb(line, "close", &rest)) {
        PostMessageA(step->dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 1;
    }
    return 0;
}

/*
 * Carries out the current line: 0 when it was taken without acting (the
 * next line follows at once), else one of the ANSWERS_ results (with
 * KEEP_LINE when the line is to be carried out again); the line is used
 * up unless it waits or is for another dialog.
 */
static int CarryOut(const Step *step)
{
    const char *line = step->line;
    const char *rest;
    if (IsVerb(line, "dialog", &rest))
        return step->dialog && step->host->dialogIs(step->dialog, rest) ? 0 : ANSWERS_NOT_FOR_THIS;
    if (IsVerb(line, "wait", &rest))
        return Wait(step->answers, rest);
    if (IsVerb(line, "folder", &rest)) {
        if (!step->host->answerFolder || !step->dialog || !step->host->answerFolder(step->dialog, rest))
            return ANSWERS_NOT_FOR_THIS;
        return ANSWERS_ACTED;
    }
    if (!step->dialog)
        Fail(step, "no dialog waits for input");
    if (IsVerb(line, "message", &rest))
        Fail(step, "the line answers a message box, but a dialog waits for input");
    if (DialogAction(step, line))
        return ANSWERS_ACTED;
    if (IsVerb(line, "type", &rest)) {
        HWND field = UsableControl(step, &rest);
        if (!step->host->typeText(field, rest))
            Fail(step, "the control does not take typed text");
        return ANSWERS_ACTED;
    }
    if (IsVerb(line, "press", &rest)) {
        PostMessageA(UsableControl(step, &rest), BM_CLICK, 0, 0);
        return ANSWERS_ACTED;
    }
    if (IsVerb(line, "check", &rest))
        return Check(step, rest);
    if (IsVerb(line, "expect", &rest)) {
        HWND control = NamedControl(step, &rest);
        char text[SHOWN_TEXT];
        if (!control)
            Fail(step, "the dialog has no such control");
        ShownText(control, text, sizeof text);
        if (strcmp(text, rest) != 0) {
            char why[SHOWN_TEXT + 32] = "the control shows \"";
            strncat(why, text, sizeof why - strlen(why) - 2);
            strcat(why, "\"");
            Fail(step, why);
        }
        return 0;
    }
    Fail(step, "not an answer this program understands");
}

int StepAnswers(AnswerLines *answers, const AnswerHost *host, HWND dialog)
{
    Step step = {answers, host, dialog, 0, 0};
    while ((step.line = NextAnswer(answers, &step.number))) {
        int result = CarryOut(&step);
        if (result == ANSWERS_WAITING || result == ANSWERS_NOT_FOR_THIS)
            return result;
        if (!(result & KEEP_LINE))
            Advance(answers);
        if (result)
            return ANSWERS_ACTED;
    }
    return ANSWERS_NONE_LEFT;
}
