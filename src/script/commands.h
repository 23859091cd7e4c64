/*
 * The routines of the command table that the script layer carries out.
 * Each gets the running block, whose line holds the command; it takes the
 * tokens it needs with GetToken(block->line, n). The dialog, group,
 * registry and uninstaller commands are the host's (script/script_host.h).
 */
#ifndef QEL_SCRIPT_COMMANDS_H
#define QEL_SCRIPT_COMMANDS_H

#include "script/interpreter.h"

typedef void (*CommandRoutine)(BlockContext *block);

void Abort(BlockContext *block);
void IfExists(BlockContext *block);
void IfLanguage(BlockContext *block);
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
void SetRollback(BlockContext *block);

#endif
