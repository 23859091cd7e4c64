/*
 * The terminal renderer's parts: the screen of cells that the dialogs are
 * drawn into (terminal_screen.cpp), the drawing of dialogs and controls
 * (terminal_draw.cpp), and the session with its keys and signals
 * (terminal.cpp). Only these files include this header.
 */
#ifndef QEL_PLATFORM_LINUX_TERMINAL_H
#define QEL_PLATFORM_LINUX_TERMINAL_H

#include "platform/linux/window_system.h"

/*
 * How a cell shows beyond its colours. The MONO_ flags stand in for colours
 * on a terminal drawn without them (a caption bar inverse, a field
 * underlined, a disabled control faint); with colours they are ignored.
 */
enum {
    CELL_BOLD = 1,
    CELL_FAINT = 2,
    CELL_ITALIC = 4,
    CELL_UNDERLINE = 8,
    CELL_INVERSE = 16,
    CELL_MONO_INVERSE = 32,
    CELL_MONO_UNDERLINE = 64,
    CELL_MONO_FAINT = 128
};

enum { SCREEN_ROWS = 128, SCREEN_COLUMNS = 256 };

/* Where the dialogs are drawn: standard output, or the terminal when that
   is piped (terminal.cpp). */
extern int qelScreen;

/* The terminal's own colour, where a cell keeps it. */
#define TERMINAL_COLOUR 0xFFFFFFFFu

struct QelPen {
    COLORREF text, back;
    int flags;
};

/* cell_width.cpp: the cells a character takes, 0 (a combining mark, not shown), 1 or 2 (wide) */
int QelCellWidth(uint32_t c);

/* terminal_screen.cpp */
int QelColourDepth(void);                          /* 0 (none), 16, 256 or 24 (bits) */
int QelLocaleIsUtf8(void);                         /* 0: frames and marks are drawn in ASCII */
void QelScreenStart(int rows, int columns);        /* a blank screen of that size (capped) to draw on */
/* Inside the clip only. A wide character takes the next cell too (a blank
   when it has no room there); a control character shows as '?'. */
void QelSetCell(int row, int column, uint32_t glyph, const struct QelPen *pen);
void QelClip(int top, int left, int height, int width); /* where cells may be set, within the screen */
void QelShade(int top, int left, int height, int width); /* a shadow falls on what is drawn there */
void QelScreenShow(int full, int cursorRow, int cursorColumn); /* to the terminal; cursor hidden at -1 */
void QelScreenForget(void);                        /* the terminal's screen is unknown: the next show is full */
void QelOutput(const char *text, int length);     /* raw bytes to the terminal, buffered */
void QelOutputFlush(void);

/* terminal_draw.cpp */
struct Place {
    int row, column, width, height;
};
struct Place QelPlaceOf(const struct QelWindow *c); /* a control's cells within its dialog's face */
/* Draws the open dialogs on a screen of that size; 0 when the innermost does not fit (a line asks for more). */
int QelDrawDialogs(int rows, int columns, int *cursorRow, int *cursorColumn);
void QelScrollField(struct QelWindow *f, int key); /* VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT */

#endif
