/*
 * Program groups over DDE, registry values, started programs, the folder browser.
 */
#ifndef QEL_UI_SYSTEM_ACTIONS_H
#define QEL_UI_SYSTEM_ACTIONS_H

#include "platform/platform.h"

/* Connects to the program-group server; a failure leaves ddeConversation null. */
void ConnectGroupServer();

/* 1 when the program-group server answers, connecting to it the first
   time the run needs it (groupServerAsked). */
int GroupServer();

/* Sends an execute string, or "[word(arguments)]" (not sent when over 259
   characters). 1 when the server carried it out. */
int SendGroupCommand(const char *text);
int SendBracketed(const char *word, const char *arguments);

/* Sends "[word(\"name\")]": a name in quotation marks keeps its blanks,
   commas and parentheses. 1 when the server carried it out. */
int SendQuoted(const char *word, const char *name);

/* 1 when the server lists a group of that name, 0 when it does not, -1
   when it cannot tell. */
int GroupIsThere(const char *name);

/*
 * Takes back a value SetRegistryValue set (text) under HKEY_CLASSES_ROOT:
 * its old text again (hadOld 1), or the value gone with the keys made for
 * it from firstMade down (hadOld 0; 2 is one that cannot be restored and
 * is left). 1 when done, 0 when it failed, -1 when the value holds other
 * text now (changed since: it is left as it is).
 */
int RestoreRegistryValue(const char *key, const char *text, const char *firstMade, int hadOld, const char *oldText);

/* Starts commandLine (environment references expanded); waits when asked. */
void RunProgram(const char *commandLine, int wait);

/* Lets the user pick destinationFolder, ending in the folder keep (when
   not empty), opened at the folder typed in field (or none: at the
   destination), into which the folder chosen goes; unchanged on cancel. */
void BrowseForDestination(HWND owner, const char *title, const char *keep, HWND field);

#endif
