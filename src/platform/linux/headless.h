/*
 * The headless driver: answers the layer's dialogs without a screen, from a
 * test (this API) or from an answers file named by QEL_ANSWERS (the same
 * actions, one a line; docs/LINUX.md describes them).
 *
 * Whenever a modal loop would wait for input, the driver gets a turn: it
 * takes the next answer line, or else calls the handler a test installed.
 * Input is posted as the keyboard and mouse would post it, so script blocks
 * run from the dialog's own loop. When neither has anything to do, the
 * virtual clock jumps to the next timer; when no timer is left either, the
 * run ends with a message on stderr and exit code HEADLESS_NO_ANSWER.
 */
#ifndef QEL_PLATFORM_LINUX_HEADLESS_H
#define QEL_PLATFORM_LINUX_HEADLESS_H

#include "platform/platform.h"

enum {
    HEADLESS_NO_ANSWER = 254,      /* exit code of a run that waits for an answer nobody gives */
    HEADLESS_BROWSER_PATH = 100,   /* the folder browser's path field */
    HEADLESS_BROWSER_PROMPT = 101, /* the folder browser's prompt text */
    HEADLESS_BROWSER_LIST = 102    /* the folder browser's list of folders */
};

/* The folder browser's template name, for waiting on it. */
#define HEADLESS_BROWSER_NAME "FolderBrowser"

/* Called when a dialog waits for input; returns non-zero when it acted. */
typedef int (*HeadlessHandler)(HWND dialog, void *context);

/*
 * Puts the layer into headless mode with a clean slate: no windows, classes,
 * queued messages, timers, answers or handler; the virtual clock keeps going.
 */
void HeadlessReset(void);

void HeadlessSetHandler(HeadlessHandler handler, void *context);

/* Appends answer lines; 0 (and a message on stderr) when a line is not understood. */
int HeadlessAddAnswers(const char *text);

/* Answer lines not yet used. */
int HeadlessPendingAnswers(void);

/* The dialog whose modal loop runs innermost, or null. */
HWND HeadlessActiveDialog(void);

/* The template name a dialog was made from ("#12" for a numbered one); "" for others. */
const char *HeadlessDialogName(HWND dialog);

/* Non-zero when the dialog's template name or caption is `name` (ignoring case). */
int HeadlessDialogIs(HWND dialog, const char *name);

struct HeadlessFont {
    char face[32];
    int height;
    int weight;
    int italic;
    int pitch;
};

/* The font a window paints with; 0 when it has none. */
int HeadlessGetFont(HWND window, struct HeadlessFont *font);

struct HeadlessColours {
    UINT message;          /* the control-colour message the last paint sent */
    COLORREF text;         /* text and background colour it got */
    COLORREF back;
    HBRUSH brush;          /* the brush it got; null for the system's */
    COLORREF brushColour;  /* that brush's colour, when it is a live solid brush */
    int paints;            /* paints so far */
};

/* The colours of the window's last paint; 0 when it has not been painted. */
int HeadlessGetColours(HWND window, struct HeadlessColours *colours);

/* Input, posted to the dialog's loop. Each returns 0 when the control cannot take it. */
int HeadlessType(HWND edit, const char *text);   /* replaces the field's text, as typed */
int HeadlessClick(HWND control);                 /* a click on a button or check box */
int HeadlessSetCheck(HWND box, int state);       /* clicks until the box shows state */
int HeadlessKey(HWND dialog, int key);           /* VK_RETURN, VK_ESCAPE, VK_TAB, VK_SPACE */
int HeadlessClose(HWND dialog);                  /* the close box */

/* Lets virtual time pass; due timers fire from the next loop that runs. */
void HeadlessAdvanceClock(DWORD milliseconds);

#endif
