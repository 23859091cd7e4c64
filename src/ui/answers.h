/*
 * Dialogs answered from a file (/ANSWERS=FILE), by the module itself, so
 * that unattended runs and tests need nothing else on either platform. The
 * format is the one docs/LINUX.md describes: one action a line, carried out
 * when the dialog it is meant for waits for input.
 */
#ifndef QEL_UI_ANSWERS_H
#define QEL_UI_ANSWERS_H

#include "platform/platform.h"

enum { ANSWER_TIMER_ID = 2, ANSWER_PERIOD = 20 };

/* The password dialog while it is open: answers go to it, not to the
   script's dialog below it. */
extern HWND passwordDialog;

/* Reads the file the command line names; 0 when it cannot be read. */
int LoadAnswers();

/* 1 while lines remain to be carried out. */
int AnswersPending();

/* The answer timer's tick: the next line for the dialog waiting for input. */
void AnswerStep();

/* For the folder browser: 1 when the next line is "folder PATH" (taken;
   PATH, or empty for Cancel, in out of size bytes), else 0. */
int TakeFolderAnswer(char *out, int size);

#endif
