/*
 * Splitting a command line into its items by the platform's rules, and
 * finding the program that its first item names.
 */
#ifndef QEL_PLATFORM_LINUX_COMMAND_LINE_H
#define QEL_PLATFORM_LINUX_COMMAND_LINE_H

#include <stddef.h>

/*
 * Splits line into items, stored one after another (each NUL-terminated) in
 * buffer, with a pointer to each in items. Returns the number of items, or -1
 * when they do not fit (a buffer of strlen(line) + 1 bytes always suffices).
 *
 * The first item (the program) ends at the first blank or tab outside
 * quotation marks; its quotation marks only group. The others follow the
 * argument rules: blanks and tabs outside quotation marks separate; 2n
 * backslashes before a quotation mark give n backslashes and the mark opens
 * or closes a quoted part, 2n+1 give n backslashes and a literal mark; inside
 * a quoted part two quotation marks give one literal mark; other backslashes
 * are literal. Blanks before the first item are passed over.
 */
int SplitCommandLine(const char *line, char *buffer, size_t bufferSize, char **items, int maxItems);

/* As SplitCommandLine, but every item follows the argument rules (for the
   part of a command line after its program). */
int SplitArguments(const char *line, char *buffer, size_t bufferSize, char **items, int maxItems);

/*
 * For a module command line whose program is not quoted and may contain
 * blanks: the length of the shortest leading part, ending at a blank or at
 * the end, that names an existing program (found as FindProgram finds it,
 * and executable), whose
 * file-system path goes to out. 0 when the line begins with a quotation mark
 * or no such part exists. Blanks before the program are not expected.
 */
size_t FindLeadingProgram(const char *line, char *out, size_t size);

/*
 * Finds the program for a file-system name: a name holding a slash is taken
 * as it stands, any other is looked for in the folders of PATH. A name ending
 * in ".exe" (any case) that does not exist is tried again without it, since
 * Linux programs have no extension. Writes the path found to out; returns 0
 * with errno set (ENOENT, ENAMETOOLONG) when there is none.
 */
int FindProgram(const char *name, char *out, size_t size);

/* Copies an argument into out; its length, or -1 when it does not fit. */
int CopyArgument(const char *argument, char *out, size_t size);

/*
 * Converts one argument of a module command line for a Linux program: as
 * it is, or, when it begins with a backslash, as the module path it then
 * is (the expansions of folders give such paths). Returns the length
 * written, or -1 when it does not fit.
 */
int ArgumentToHost(const char *argument, char *out, size_t size);

#endif
