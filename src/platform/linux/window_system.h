/*
 * The window system's own state: the window table, the class table, the
 * message queue, timers, the clock, graphic objects, and the dialog
 * templates and other resources generated from the .rc files.
 *
 * Only the layer includes this header; the module sees win32.h alone.
 */
#ifndef QEL_PLATFORM_LINUX_WINDOW_SYSTEM_H
#define QEL_PLATFORM_LINUX_WINDOW_SYSTEM_H

#include "platform/linux/win32.h"

enum {
    WINDOW_SLOTS = 512,
    CLASS_SLOTS = 32,
    CLASS_NAME_SIZE = 64,
    QUEUE_SIZE = 256,
    TIMER_SLOTS = 32,
    GDI_SLOTS = 1200,
    FACE_SIZE = 32,
    MODAL_DEPTH = 32
};

/* What built-in behaviour a window has; the renderer and the driver read it. */
enum WindowKind { KIND_WINDOW, KIND_DIALOG, KIND_BUTTON, KIND_STATIC, KIND_EDIT, KIND_PROGRESS, KIND_LIST, KIND_OTHER };

struct QelWindow {
    int used;
    int kind;
    WNDPROC proc;           /* class procedure */
    DLGPROC dialogProc;     /* the dialog's own procedure, for KIND_DIALOG */
    HWND parent;            /* parent of a child, owner of a top-level window */
    DWORD style;
    DWORD exStyle;
    int id;
    LONG_PTR userData;
    char *text;             /* heap copy of the window text, or null */
    HFONT font;
    int check;              /* BST_* of a button */
    int x, y, cx, cy;       /* dialog units for dialog items, pixels otherwise */
    int visible;
    int invalid;            /* needs painting */
    int destroying;
    unsigned order;         /* creation order, for walking children */
    char className[CLASS_NAME_SIZE];
    /* dialogs */
    char templateName[CLASS_NAME_SIZE];
    int ended;
    INT_PTR result;
    /* edits */
    int selectAll;
    int selectFrom;         /* the other end of a selection Shift made, plus one; 0: none */
    int caret;              /* where typing inserts, unless all is selected; a list's current item */
    int limit;
    int scrollTop;          /* the terminal's first line of a multi-line field or a list */
    int scrollCaret;        /* the caret the terminal last scrolled to */
    /* progress bars */
    int low, high, position, step;
    /* lists: each item ends with a line feed */
    char *items;
    int itemCount, itemsUsed, itemsRoom;
    /* the colours the last paint got from the control-colour message */
    UINT colourMessage;
    COLORREF textColour;
    COLORREF backColour;
    HBRUSH brush;
    int paints;
};

struct QelDeviceContext {
    COLORREF textColour;
    COLORREF backColour;
};

enum GdiKind { GDI_FREE, GDI_BRUSH, GDI_FONT };

struct QelGdiObject {
    int kind;
    COLORREF colour;
    int height;
    int weight;
    int italic;
    int pitch;
    char face[FACE_SIZE];
};

/* One control of a dialog template. */
struct QelDialogItem {
    const char *className;
    const char *text;
    int id;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

struct QelDialogTemplate {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char *caption;
    const char *fontFace;   /* null without a FONT statement */
    int fontSize;
    int fontWeight;
    int fontItalic;
    int itemCount;
    const struct QelDialogItem *items;
};

/* One resource: type and name are either a string or a number (string null). */
struct QelResource {
    const char *typeName;
    int typeId;
    const char *name;
    int nameId;
    const void *data;
    DWORD size;
};

struct QelResourceSet {
    const struct QelResource *resources;
    int count;
    struct QelResourceSet *next;
};

struct QelInstance {
    int unused;
};

/* The program's arguments as main got them, without the program: the
   module takes them as the list they are (PlatformArguments). */
extern char **qelArguments;
extern int qelArgumentCount;
/* The path the program was started by (relative or not), or null. */
extern const char *qelStartedAs;

/* Adds a generated set to the resources the program can find; returns 1. */
int QelRegisterResources(struct QelResourceSet *set);

/* The dialog template of that name, or null. */
const struct QelDialogTemplate *QelFindDialogTemplate(LPCSTR name);

/* windows.cpp */
extern struct QelWindow qelWindows[WINDOW_SLOTS];
struct QelWindow *QelWindowOf(HWND window);       /* null unless a live window */
HWND QelFirstChild(HWND parent);                   /* children in creation order */
HWND QelNextChild(HWND parent, HWND child);
void QelSetText(HWND window, const char *text);    /* stores a copy, no messages */
HWND QelCreateDialogWindow(const struct QelDialogTemplate *dialog, const char *name, HWND owner,
                           DLGPROC dialogProc);
void QelResetWindows(void);

/* messages.cpp */
enum { PEEK_NONE, PEEK_MESSAGE };
int QelPeekMessage(MSG *msg);                      /* PEEK_NONE when nothing waits */
void QelWaitForInput(HWND dialog);                 /* lets the driver, the user or the clock act */
void QelDropMessages(HWND window);
void QelDropTimers(HWND window);
int QelHasTimers(void);
DWORD QelNextTimerDue(DWORD now, int *found);
void QelResetMessages(void);

/* clock.cpp */
DWORD QelNow(void);
void QelAdvanceClock(DWORD milliseconds);
void QelSetVirtualClock(int on);
int QelVirtualClock(void);

/* paint.cpp */
void QelInvalidate(HWND window, int children);
void QelPaint(HWND window);                       /* sends WM_PAINT when invalid */
HWND QelFindInvalid(void);                         /* a window that waits for painting */

/* gdi.cpp */
struct QelGdiObject *QelGdiOf(HGDIOBJ object);     /* null unless live */
HFONT QelDialogFont(const struct QelDialogTemplate *dialog);
void QelResetGdi(void);

/* dialogs.cpp */
extern HWND qelModalStack[MODAL_DEPTH];
extern int qelModalDepth;
void QelDialogKey(HWND dialog, int key);          /* Enter, Escape, Tab, Space */
void QelDialogShiftKey(HWND dialog, int key);     /* the same with Shift held */
/* The renderer's Shift, in a bit of the WM_KEYDOWN lParam that Windows leaves unused. */
enum { QEL_KEY_SHIFT = 0x02000000 };
void QelTemplateName(LPCSTR name, char *out, int size); /* "#12" for a numbered one */

/* Private messages of the layer, posted by the driver and the renderer. */
enum { QEL_WM_TYPE = 0x03F0, QEL_WM_FOCUS = 0x03F1 };

/* controls.cpp */
LRESULT QelButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QelStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT QelDialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void QelNotifyParent(HWND control, int code);
void QelPaintWindow(HWND window);                  /* asks for the colours and keeps them */
void QelDeliverInput(const MSG *msg);              /* QEL_WM_FOCUS, QEL_WM_TYPE */

/* progress_bar.cpp */
LRESULT QelProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int QelProgressPercent(const struct QelWindow *w); /* where the bar stands, 0 to 100 */

/* list_box.cpp */
LRESULT QelListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
const char *QelListItem(const struct QelWindow *w, int index); /* up to its line feed; null past the end */

/* edit_field.cpp */
LRESULT QelEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
size_t QelEditCaret(const struct QelWindow *w);    /* the end when all is selected */
void QelEditSelection(const struct QelWindow *w, size_t *from, size_t *to); /* from == to: none */

/* driver.cpp: the headless driver and the terminal, called when a loop waits */
int QelDriverStep(HWND dialog);                    /* 1 when it acted */
int QelDriverActive(void);
void QelNeedAnswer(HWND dialog);                   /* [[noreturn]] in effect: ends the run */

/* terminal.cpp: the interactive renderer */
int QelTerminalAvailable(void);
void QelTerminalWait(HWND dialog);
void QelTerminalShowChange(void);                  /* a label changed while no loop waits */
void QelTerminalGiveBack(void);                    /* the terminal as it was, for a message on stderr */
int QelTerminalHeld(void);                         /* the dialogs are on the terminal now */
/* Set by the terminal session while it may hold the screen (text_output.cpp calls it before a line on stderr). */
extern void (*qelBeforeErrorText)(void);

/* text helpers */
void QelCopyText(char *out, int size, const char *text);

#endif
