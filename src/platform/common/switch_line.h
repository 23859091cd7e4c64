/*
 * The installer's items from a command line given as one text, as Windows
 * gives it (Linux gives the list itself).
 */
#ifndef QEL_PLATFORM_COMMON_SWITCH_LINE_H
#define QEL_PLATFORM_COMMON_SWITCH_LINE_H

#include <stddef.h>

/*
 * Splits line (the command line after the program's name) into items, each
 * NUL-terminated in buffer (strlen(line) + 1 bytes always suffice), with a
 * pointer to each in items (maxItems of them; strlen(line) / 2 + 1 always
 * suffice). Blanks and tabs separate items outside quotation marks, which
 * group and are dropped. An item that begins with /D= (any letter case,
 * also right after a quotation mark) runs to the end of the line, blanks and
 * all, as installers have long taken it: its trailing blanks go, and the
 * quotation marks around the folder, or around the whole switch. Returns
 * the number of items.
 */
int SplitSwitchLine(const char *line, char *buffer, char **items, int maxItems);

#endif
