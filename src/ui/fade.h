/*
 * The text colour fade: a table of controls moving toward target colours,
 * one step per tick of the main window's timer.
 */
#ifndef QEL_UI_FADE_H
#define QEL_UI_FADE_H

#include <stdint.h>

#include "platform/platform.h"

enum { FADE_ENTRIES = 256, FADE_TIMER_ID = 1, FADE_PERIOD = 200 };

extern HWND fadeControls[FADE_ENTRIES];
extern COLORREF fadeCurrent[FADE_ENTRIES];
extern COLORREF fadeTarget[FADE_ENTRIES];
extern int32_t fadeSpeed[FADE_ENTRIES];
extern uint32_t fadeCount;
extern UINT_PTR fadeTimerId;
extern HBRUSH fadeBrush;
extern COLORREF fadeBackground; /* what faded controls are painted on, and where their texts start */

void FadeStep();

#endif
