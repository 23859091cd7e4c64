/*
 * While the installer extracts or waits for a program it started, its
 * windows keep painting (PlatformDispatchWaiting), but the dialog whose
 * block does the work runs no further block for what the user does there:
 * other commands are dropped. Cancel (its button, Escape, the close box)
 * during an extraction runs the dialog's block for Cancel at once, the
 * extraction waiting meanwhile (it asks whether to stop; a Stop ends the
 * extraction after its current file); while a program runs, which the
 * installer cannot stop, it is remembered, and the block runs once the
 * program has ended. A dialog opened meanwhile (a message) answers as
 * always.
 */
#ifndef QEL_UI_BUSY_H
#define QEL_UI_BUSY_H

#include "platform/platform.h"

struct BusyState {
    HWND dialog;    /* the dialog whose commands are held */
    int active;
    int cancelHeld;
    int cancelAtOnce; /* the work can stop: Cancel is not held */
};

/* Holds the commands of dialog (the block's window, or none) from now on,
   but Cancel when cancelAtOnce; returns the state before, for EndBusy. */
BusyState BeginBusy(HWND dialog, int cancelAtOnce);

/* Ends the hold, restoring the state before; runs the held Cancel. */
void EndBusy(BusyState outer);

/* 1 when the dialog's command is held (the dialog procedure then runs no
   block for it). */
int HoldCommand(HWND dialog, int commandId);

/* 1 while the dialog takes no input (an answers file waits then). */
int HoldsInput(HWND dialog);

/* Dispatches what is waiting for the installer's windows. */
void KeepResponding();

/* Waits for a started program's end, the windows kept responding. */
void WaitForProgram(HANDLE process);

#endif
