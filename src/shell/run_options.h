/*
 * The installer's command line: Windows-style switches, also accepted as
 * the long options Linux users know, one parser for both.
 */
#ifndef QEL_SHELL_RUN_OPTIONS_H
#define QEL_SHELL_RUN_OPTIONS_H

#include "extract/run_state.h"

struct RunOptions {
    int silent;               /* /S: no dialog shown, each answered by its default */
    int check;                /* /CHECK: test every entry, write nothing */
    int list;                 /* /LIST: print the entries */
    int help;                 /* /?: the usage */
    char target[PATH_SIZE];   /* /D=: the destination, over the script's own */
    char logPath[PATH_SIZE];  /* /LOG=: where the run's log goes */
    char answers[PATH_SIZE];  /* /ANSWERS=: the dialogs' answers */
    char refused[PATH_SIZE];  /* the switch not understood */
};

extern RunOptions runOptions;

/* Reads the command line (without the program); 0 when a switch is not
   understood, which runOptions.refused then names. */
int ParseCommandLine(const char *line);

/* 1 when no person answers the dialogs (silent, or from an answers file). */
int UnattendedRun();

#endif
