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

/* Set by the uninstaller: its statuses 0, 1 and 2 mean other things. */
extern int runIsUninstall;

/* What a run that ended with status means, in a few words. */
const char *StatusMeaning(int status);

/* Why the run ends, when there is more to say than the status's meaning
   (which folder is busy): the stderr line ends with it. Empty otherwise. */
extern char runEndDetail[512];

/*
 * The run's end: the log's last line ("status N: meaning") and, when the
 * status is not 0, one line on standard error with the same words, so
 * that an unattended run that fails always says why. Closes the log. A
 * second call does nothing.
 */
void EndRunReport(int status);

/* The same for a run ended by a signal (the status line names it). */
void EndRunBySignal(int signalNumber);

#endif
