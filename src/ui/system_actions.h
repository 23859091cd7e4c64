/*
 * Program groups over DDE, registry values, started programs, the folder browser.
 */
#ifndef QEL_UI_SYSTEM_ACTIONS_H
#define QEL_UI_SYSTEM_ACTIONS_H

#include "platform/platform.h"

void SendGroupCommand(const char *text);

/* Starts commandLine (environment references expanded); waits when asked. */
void RunProgram(const char *commandLine, int wait);

/* Lets the user pick destinationFolder; unchanged on cancel. */
void BrowseForDestination(HWND owner, const char *title);

#endif
