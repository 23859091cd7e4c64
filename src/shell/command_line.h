/*
 * The installer's command line: Windows-style switches, also accepted as
 * the long options Linux users know, one parser for both.
 */
#ifndef QEL_SHELL_COMMAND_LINE_H
#define QEL_SHELL_COMMAND_LINE_H

#include "run/run_options.h"

/* Reads the command line's items (the program's arguments, without the
   program, each as the system gave it) into runOptions; 0 when an item is
   not understood, which runOptions.refused then names. */
int ParseCommandLine(int count, char **items);

#endif
