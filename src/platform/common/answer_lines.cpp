#include "platform/common/answer_lines.h"

#include <stdlib.h>
#include <string.h>

#include "platform/common/ascii_case.h"

enum {
    CHECK_CLICKS = 3,
    SHOWN_TEXT = 520,
    KEEP_LINE = 0x10, /* with ANSWERS_ACTED: the line is carried out again next time */
};

/* The verbs, in the order of VERB_ below. */
static const char *const verbs[] = {"dialog", "wait",  "folder", "message", "enter", "escape",
                                    "tab",    "close", "type",   "press",   "check", "expect"};

enum { VERB_DIALOG, VERB_WAIT, VERB_FOLDER, VERB_MESSAGE, VERB_ENTER, VERB_ESCAPE,
       VERB_TAB, VERB_CLOSE, VERB_TYPE, VERB_PRESS, VERB_CHECK, VERB_EXPECT, VERBS };

/* The verb that begins line as a word (VERBS for none); *rest then points past it. */
static int VerbOf(const char *line, const char **rest)
{
    int verb = 0;
    for (; verb < VERBS; verb++) {
        size_t n = strlen(verbs[verb]);
        if (ComparePrefixNoCase(line, verbs[verb], (int)n) == 0 && (!line[n] || line[n] == ' ' || line[n] == '\t')) {
            *rest = line + n + (line[n] != 0);
            break;
        }
    }
    return verb;
}

void ResetAnswers(AnswerLines *answers)
{
    free(answers->text);
    memset(answers, 0, sizeof *answers);
}

/* The offset of the first significant line from at on (*number counts
   the lines passed over), or the end of the text. */
static size_t Significant(const AnswerLines *answers, size_t at, int *number)
{
    while (at < answers->used && (!answers->text[at] || answers->text[at] == '#')) {
        at += strlen(answers->text + at) + 1;
        ++*number;
    }
    return at;
}

/* Each line is kept without the blanks around it, ended by a NUL (a NUL
   of its own ends it early, and CheckAnswers then refuses it). */
int AddAnswers(AnswerLines *answers, const char *text, size_t size)
{
    char *grown = (char *)realloc(answers->text, answers->used + size + 1);
    if (!grown)
        return 0;
    answers->text = grown;
    const char *end = text + size;
    while (text < end) {
        const char *lineEnd = (const char *)memchr(text, '\n', (size_t)(end - text));
        if (!lineEnd)
            lineEnd = end;
        const char *line = text;
        text = lineEnd + 1;
        answers->lines++;
        while (line < lineEnd && (*line == ' ' || *line == '\t'))
            line++;
        size_t length = (size_t)(lineEnd - line);
        while (length && (line[length - 1] == '\r' || line[length - 1] == ' ' || line[length - 1] == '\t'))
            length--;
        char *kept = answers->text + answers->used;
        memcpy(kept, line, length);
        kept[length] = 0;
        answers->used += length + 1;
    }
    return 1;
}

const char *CheckAnswers(const AnswerLines *answers, int *number)
{
    const char *rest;
    *number = answers->number + 1;
    for (size_t at = Significant(answers, answers->next, number); at < answers->used;
         at = Significant(answers, at + strlen(answers->text + at) + 1, number), ++*number)
        if (VerbOf(answers->text + at, &rest) == VERBS)
            return answers->text + at;
    return 0;
}

int AnswersLeft(const AnswerLines *answers)
{
    int count = 0;
    int number = 0;
    for (size_t at = Significant(answers, answers->next, &number); at < answers->used;
         at = Significant(answers, at + strlen(answers->text + at) + 1, &number))
        count++;
    return count;
}

const char *NextAnswer(const AnswerLines *answers, int *number)
{
    *number = answers->number + 1;
    size_t at = Significant(answers, answers->next, number);
    return at < answers->used ? answers->text + at : 0;
}

/* Moves to the line after the current one. */
static void Advance(AnswerLines *answers)
{
    int number = answers->number + 1;
    size_t at = Significant(answers, answers->next, &number);
    answers->next = at + strlen(answers->text + at) + 1;
    answers->number = number;
    answers->holding = 0;
    answers->clicks = 0;
}

int TakeAnswer(AnswerLines *answers, const char *verb, const char **rest, int take)
{
    int number;
    const char *line = NextAnswer(answers, &number);
    int found = line ? VerbOf(line, rest) : VERBS;
    if (found == VERBS || strcmp(verbs[found], verb) != 0)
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

/* The control a line names by its number (advancing *text past it); a
   control that is not there ends the run, and so does one that takes no
   input when usable is set. */
static HWND NamedControl(const Step *step, const char **text, int usable)
{
    char *end;
    long id = strtol(*text, &end, 10);
    HWND control = end == *text ? 0 : GetDlgItem(step->dialog, (int)id);
    *text = *end == ' ' ? end + 1 : end;
    if (!control)
        Fail(step, "the dialog has no such control");
    if (usable && !IsWindowEnabled(control))
        Fail(step, "the control takes no input now");
    return control;
}

/* What a control shows: its text, or a progress bar's position in percent. */
static void ShownText(HWND control, char *text, int size)
{
    char name[32];
    if (!GetClassNameA(control, name, sizeof name) || CompareNoCase(name, "msctls_progress32") != 0) {
        GetWindowTextA(control, text, size);
        return;
    }
    long low = (long)SendMessageA(control, PBM_GETRANGE, TRUE, 0);
    long high = (long)SendMessageA(control, PBM_GETRANGE, FALSE, 0);
    long position = (long)SendMessageA(control, PBM_GETPOS, 0, 0);
    /* in 32 bits: the module has no 64-bit division to spare */
    unsigned long range = high > low ? (unsigned long)(high - low) : 0;
    unsigned long done = position > low ? (unsigned long)(position - low) : 0;
    unsigned long n = !range ? 0 : range <= 0x1000000 ? done * 100 / range : done / (range / 100);
    char digits[12];
    int count = 0;
    do {
        digits[count++] = (char)('0' + n % 10);
        n /= 10;
    } while (n);
    int at = 0;
    while (count)
        text[at++] = digits[--count];
    text[at++] = '%';
    text[at] = 0;
}

/* "expect ID TEXT": 0 when the control shows TEXT, else the run ends. */
static int Expect(const Step *step, const char *rest)
{
    HWND control = NamedControl(step, &rest, 0);
    char why[SHOWN_TEXT + 32];
    strcpy(why, "the control shows \"");
    char *text = why + strlen(why);
    ShownText(control, text, SHOWN_TEXT);
    if (strcmp(text, rest) != 0) {
        strcat(text, "\"");
        Fail(step, why);
    }
    return 0;
}

/* "check ID STATE": 0 once the box shows the state, else a click (the line
   stays); a box that will not take it ends the run. */
static int Check(const Step *step, const char *rest)
{
    HWND box = NamedControl(step, &rest, 1);
    if ((int)SendMessageA(box, BM_GETCHECK, 0, 0) == atoi(rest))
        return 0;
    if (step->answers->clicks++ == CHECK_CLICKS)
        Fail(step, "the check box does not take that state");
    PostMessageA(box, BM_CLICK, 0, 0);
    return ANSWERS_ACTED | KEEP_LINE;
}

/* "wait MS": ANSWERS_WAITING until the time has passed, then 0. */
static int Wait(AnswerLines *answers, const char *rest)
{
    if (!answers->holding) {
        answers->holding = 1;
        answers->holdUntil = GetTickCount() + (DWORD)atol(rest);
    }
    return (LONG)(GetTickCount() - answers->holdUntil) < 0 ? ANSWERS_WAITING : 0;
}

static const int keys[] = {VK_RETURN, VK_ESCAPE, VK_TAB};

/*
 * Carries out the current line: 0 when it was taken without acting (the
 * next line follows at once), else one of the ANSWERS_ results (with
 * KEEP_LINE when the line is to be carried out again); the line is used
 * up unless it waits or is for another dialog.
 */
static int CarryOut(const Step *step)
{
    const char *rest;
    int verb = VerbOf(step->line, &rest);
    if (verb == VERB_DIALOG)
        return step->dialog && step->host->dialogIs(step->dialog, rest) ? 0 : ANSWERS_NOT_FOR_THIS;
    if (verb == VERB_WAIT)
        return Wait(step->answers, rest);
    if (verb == VERB_FOLDER)
        return step->host->answerFolder && step->dialog && step->host->answerFolder(step->dialog, rest)
                   ? ANSWERS_ACTED
                   : ANSWERS_NOT_FOR_THIS;
    if (!step->dialog)
        Fail(step, "no dialog waits for input");
    switch (verb) {
    case VERB_MESSAGE:
        Fail(step, "the line answers a message box, but a dialog waits for input");
    case VERB_ENTER:
    case VERB_ESCAPE:
    case VERB_TAB:
        if (!step->host->pressKey(step->dialog, keys[verb - VERB_ENTER]))
            Fail(step, "the dialog does not take that key");
        return ANSWERS_ACTED;
    case VERB_CLOSE:
        PostMessageA(step->dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return ANSWERS_ACTED;
    case VERB_TYPE: {
        HWND field = NamedControl(step, &rest, 1);
        if (!step->host->typeText(field, rest))
            Fail(step, "the control does not take typed text");
        return ANSWERS_ACTED;
    }
    case VERB_PRESS:
        PostMessageA(NamedControl(step, &rest, 1), BM_CLICK, 0, 0);
        return ANSWERS_ACTED;
    case VERB_CHECK:
        return Check(step, rest);
    case VERB_EXPECT:
        return Expect(step, rest);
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
