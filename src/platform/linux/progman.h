/*
 * The in-process program-group server: it carries out the bracketed execute
 * commands that the module sends over DDE,
 *   [CreateGroup(name)]  [AddItem(cmdline[,name[,icon]])]  [ReplaceItem(name)]
 *   [DeleteItem(name)]  [DeleteGroup(name)]
 * (several in one string; an argument in quotation marks may hold commas and
 * blanks), on the desktop menu, and answers a request for "Groups" with the
 * groups' names.
 */
#ifndef QEL_PLATFORM_LINUX_PROGMAN_H
#define QEL_PLATFORM_LINUX_PROGMAN_H

#include <stddef.h>

enum { PROGMAN_TEXT_MAX = 4096, PROGMAN_LIST_MAX = 16384 };

/* What a conversation remembers between commands: the group items go to. */
struct ProgmanState {
    int hasGroup;
    char group[PROGMAN_TEXT_MAX];
};

/* Carries out every command of text (at most length characters, ending at a
   NUL if there is one). Returns 0 when a command is unknown, malformed or fails;
   the commands before it have been carried out. */
int RunProgmanCommands(ProgmanState *state, const char *text, size_t length);

#endif
