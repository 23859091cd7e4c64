/*
 * The shell shows a new program group in a window of its own, which its
 * process opens a moment later, over the installer; a program the script
 * waited for leaves its windows (a console's) a moment after it ends. For
 * a few seconds after either, the installer's dialog comes back to the
 * front whenever another program's window has taken it (not once the
 * script has started a program of its own).
 */
#ifndef QEL_UI_FRONT_H
#define QEL_UI_FRONT_H

enum { FRONT_TIMER_ID = 3, FRONT_PERIOD = 200, FRONT_TICKS = 20 };

/* Starts (again) the few seconds of the main window's front timer. */
void KeepInFront();

/* Ends them early: a program the script started may come to the front. */
void StopKeepingInFront();

/* The front timer's tick. */
void FrontStep();

#endif
