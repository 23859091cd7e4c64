/*
 * What the installer's command line asked for (shell/command_line.h reads
 * it), for every layer that acts on it.
 */
#ifndef QEL_RUN_RUN_OPTIONS_H
#define QEL_RUN_RUN_OPTIONS_H

#include "run/run_state.h"

struct RunOptions {
    int silent;               /* /S: no dialog shown, each answered by its default */
    int check;                /* /CHECK: test every entry, write nothing */
    int list;                 /* /LIST: print the entries */
    int help;                 /* /?: the usage */
    int info;                 /* --info: what the installer holds and where it goes */
    int version;              /* --version: the product and its version */
    int noDiskSpace;          /* --nodiskspace: no check of the free space before extracting */
    int argumentCount;        /* the arguments after --, for the script */
    char **arguments;         /* NAME=NUMBER or NAME, each a variable of the script */
    char target[PATH_SIZE];   /* /D=: the destination, over the script's own */
    char logPath[PATH_SIZE];  /* /LOG=: where the run's log goes */
    char answers[PATH_SIZE];  /* /ANSWERS=: the dialogs' answers */
    char refused[PATH_SIZE];  /* the switch not understood */
    const char *needs;        /* what the refused switch needs after it ("a folder"), or null */
};

extern RunOptions runOptions;

/* 1 when no person answers the dialogs (silent, or from an answers file). */
int UnattendedRun();

/* 1 when the run only reports on the installer (/CHECK, /LIST, --info,
   --version): on standard output, asking nobody anything. */
int ReportOnly();

#endif
