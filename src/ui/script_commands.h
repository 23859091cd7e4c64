/*
 * The dialogs' side of the script: the dialog, group and registry commands
 * of the command table, and the routines the interpreter reaches through
 * its host table (script/script_host.h) for extracting, aborting and
 * starting.
 */
#ifndef QEL_UI_SCRIPT_COMMANDS_H
#define QEL_UI_SCRIPT_COMMANDS_H

#include "platform/platform.h"
#include "script/interpreter.h"

void CloseDialog(BlockContext *block);
void OpenDialog(BlockContext *block);
void FadeText(BlockContext *block);
void SetFont(BlockContext *block);
void SetText(BlockContext *block);
void NewGroup(BlockContext *block);
void GroupCommand(BlockContext *block);
void AddGroupItem(BlockContext *block);
void SetRegistryValue(BlockContext *block);
void SetBackground(BlockContext *block);
void Enable(BlockContext *block);
void Disable(BlockContext *block);

/* The program's messages are owned by the main window until a script
   dialog opens. */
void StartDialogs();

/* Runs work while window's dialog holds its commands (ui/busy.h) and the
   progress bar (or none) follows the extraction. */
void RunWhileBusy(HWND window, HWND progressBar, void (*work)());

/* The dialogs' part of Abort: the fade stopped, window's dialog ended (when
   it is one), the main window destroyed, the fonts deleted. */
void AbortDialogs(HWND window);

#endif
