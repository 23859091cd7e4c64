/*
 * The installer's command line: Windows-style switches, also accepted as
 * the long options Linux users know, one parser for both.
 */
#ifndef QEL_SHELL_COMMAND_LINE_H
#define QEL_SHELL_COMMAND_LINE_H

#include "run/run_options.h"

/* Reads the command line (without the program) into runOptions; 0 when a
   switch is not understood, which runOptions.refused then names. */
int ParseCommandLine(const char *line);

#endif
