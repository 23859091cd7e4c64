/*
 * The run's log (/LOG=FILE): a plain-text line for each thing the run did
 * or failed to do, and its final status. Nothing is written without /LOG.
 */
#ifndef QEL_SHELL_RUN_LOG_H
#define QEL_SHELL_RUN_LOG_H

#include <stdint.h>

/* Opens the log the command line names; 0 when it cannot be created. */
int OpenRunLog();

/* "what: text", or "what" alone when text is null. */
void LogLine(const char *what, const char *text);

/* "what: path", the path as the system's users write it (slashes on Linux). */
void LogShownPath(const char *what, const char *path);

/* "what: number: text", for exit codes and counts. */
void LogNumber(const char *what, long number, const char *text);

/* Writes the decimal form of n into out (12 bytes suffice). */
void FormatNumber(char *out, long n);

/* The last decimal digit of n, and n is left a tenth: in a 32-bit module
   with 32-bit divisions only (it links no 64-bit division for it). */
uint32_t TakeDigit(uint64_t *n);

/* n in decimal digits (at most 20, and the terminator). */
void FormatSize(char *out, uint64_t n);

/* What the final status line says of a run that ended with 0. */
extern const char *runLogEnding;

/* The final status line; closes the log. */
void CloseRunLog(int status);

#endif
