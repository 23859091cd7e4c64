/*
 * Answer lines: the one interpreter of the answers format (docs/LINUX.md),
 * one action a line, carried out for the dialog that waits for input. The
 * installer module uses it for /ANSWERS= on both platforms, and the Linux
 * layer's headless driver for QEL_ANSWERS and its tests; each gives it an
 * AnswerHost for what differs between them (how a dialog is named, how a
 * field is typed into and a key pressed, the folder browser, the end of a
 * run the answers do not fit).
 */
#ifndef QEL_PLATFORM_COMMON_ANSWER_LINES_H
#define QEL_PLATFORM_COMMON_ANSWER_LINES_H

#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"

struct AnswerHost {
    /* 1 when dialog is NAME: its template's name or its caption. */
    int (*dialogIs)(HWND dialog, const char *name);
    /* Focuses the field and types text into it, replacing what it held;
       0 when it cannot take it. */
    int (*typeText)(HWND field, const char *text);
    /* Presses VK_RETURN, VK_ESCAPE or VK_TAB in the dialog; 0 when it cannot. */
    int (*pressKey)(HWND dialog, int key);
    /* Answers the folder browser with path ("" cancels it): 1 when the
       dialog is the browser and took it, 0 when it is another. Null: the
       host's browser takes its answer itself (TakeAnswer). */
    int (*answerFolder)(HWND dialog, const char *path);
    /* Ends the run (never returns): the line (its number in the text)
       does not fit what happens, for the reason why. */
    void (*fail)(int number, const char *line, const char *why);
};

/* What StepAnswers did. */
enum {
    ANSWERS_ACTED = 1,        /* input was posted: the dialog needs a turn */
    ANSWERS_WAITING = 2,      /* a wait is under way (until holdUntil) */
    ANSWERS_NOT_FOR_THIS = 3, /* the next line is for another dialog */
    ANSWERS_NONE_LEFT = 4,    /* every line has been carried out */
};

struct AnswerLines {
    char *text;    /* the lines added, each ended by a NUL instead of its line end */
    size_t used;
    size_t next;   /* offset of the line after the last one carried out */
    int number;    /* the lines before it */
    int lines;     /* lines added so far, blank ones and comments too */
    int holding;   /* a "wait" under way */
    DWORD holdUntil;
    int clicks;    /* clicks a "check" line has made */
};

/* Forgets every line; the memory is given back. */
void ResetAnswers(AnswerLines *answers);

/* Adds the lines of text (size bytes; lines end at LF, a CR or blanks at
   their end go). 0 when memory is short. */
int AddAnswers(AnswerLines *answers, const char *text, size_t size);

/* The first line not yet carried out that is no answer (its number in
   *number), or null when every one is. A line that is no answer ends the
   run when it is reached; a host that wants to refuse the file at once
   asks here. */
const char *CheckAnswers(const AnswerLines *answers, int *number);

/* How many lines remain to be carried out. */
int AnswersLeft(const AnswerLines *answers);

/* The next line and its number (null when none is left). */
const char *NextAnswer(const AnswerLines *answers, int *number);

/* 1 when the next line has the verb: *rest then points past it, and
   the line is taken when take is set. */
int TakeAnswer(AnswerLines *answers, const char *verb, const char **rest, int take);

/*
 * Carries out lines for the dialog that waits for input (null: none does)
 * until one acts or waits: ANSWERS_ACTED, ANSWERS_WAITING,
 * ANSWERS_NOT_FOR_THIS or ANSWERS_NONE_LEFT. A line that cannot be carried
 * out ends the run through the host.
 */
int StepAnswers(AnswerLines *answers, const AnswerHost *host, HWND dialog);

#endif
