/*
 * What the interpreter asks of whoever shows its dialogs and acts on the
 * system: the installer module's dialogs, or a test's stand-ins. The host
 * fills one ScriptHost and points scriptHost at it before the script runs,
 * as the core is given its host (run/host.h); the script layer names none
 * of the host's routines. A null entry does nothing.
 *
 *   - commands: the routines of the HOSTED rows of the command table
 *     (script/command_table.h), in their order;
 *   - startScript: the script is about to run its main block;
 *   - whileBusy: runs work (an extraction) while the dialog of the block's
 *     window holds its commands and progressBar (or none) shows how far
 *     the extraction is;
 *   - runProgram: starts a command line (environment references
 *     expanded), waiting for its end when asked;
 *   - browseDestination: lets the user pick destinationFolder, ending in
 *     the folder keep (when not empty), opened at the folder typed in the
 *     edit field (or none: at the destination), into which the folder
 *     chosen goes; nothing changes on cancel;
 *   - abortDialogs: the script's Abort, for the dialogs: the fade stopped,
 *     the block's dialog (window, when it is one) ended, the main window
 *     destroyed, the fonts deleted; while an extraction runs, only the
 *     block's dialog (the rest follows once the extraction has stopped).
 */
#ifndef QEL_SCRIPT_SCRIPT_HOST_H
#define QEL_SCRIPT_SCRIPT_HOST_H

#include "platform/platform.h"
#include "script/command_table.h"
#include "script/commands.h"

#define SCRIPT_NO_ROW(name)
#define SCRIPT_HOSTED_ID(name) HOSTED_##name,

enum HostedCommand { SCRIPT_COMMAND_ROWS(SCRIPT_NO_ROW, SCRIPT_HOSTED_ID) HOSTED_COMMANDS };

/* For a host's table: the routine of each HOSTED row, in order. */
#define SCRIPT_HOSTED_ROUTINE(name) name,

struct ScriptHost {
    CommandRoutine commands[HOSTED_COMMANDS];
    void (*startScript)();
    void (*whileBusy)(HWND window, HWND progressBar, void (*work)());
    void (*runProgram)(const char *commandLine, int wait);
    void (*browseDestination)(HWND owner, const char *title, const char *keep, HWND field);
    void (*abortDialogs)(HWND window);
};

extern const ScriptHost *scriptHost;

#endif
