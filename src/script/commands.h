/*
 * The routines of the command table. Each gets the running block, whose line
 * holds the command; it takes the tokens it needs with GetToken(block->line, n).
 * Installation and condition commands live in src/script, dialog, group and
 * registry commands in src/ui, the uninstaller's in src/uninstall.
 */
#ifndef QEL_SCRIPT_COMMANDS_H
#define QEL_SCRIPT_COMMANDS_H

#include "script/interpreter.h"

typedef void (*CommandRoutine)(BlockContext *block);

/* src/script */
void Abort(BlockContext *block);
void IfExists(BlockContext *block);
void If(BlockContext *block);
void Else(BlockContext *block);
void RemoveFile(BlockContext *block);
void Extract(BlockContext *block);
void Include(BlockContext *block);
void Exclude(BlockContext *block);
void Run(BlockContext *block);
void RunWait(BlockContext *block);
void SetDestination(BlockContext *block);
void BrowseDestination(BlockContext *block);
void SetPassword(BlockContext *block);
void SetArchivePath(BlockContext *block);

/* src/ui */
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

/* src/uninstall */
void Uninstaller(BlockContext *block);

#endif
