#include <string.h>

#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "ui/busy.h"
#include "ui/dialogs.h"
#include "ui/front.h"
#include "ui/system_actions.h"

enum { COMMAND_LINE_SIZE = 8192, STARTUP_INFO_SIZE = 68 };

/* A program that cannot be started is logged. On Linux it is said too,
   unless nobody is there to read it: a viewer or a tool the script counts
   on may be missing there (xdg-open), where a Windows installer's programs
   are the system's own or its files, and its run goes on as it always has. */
static void ReportNotStarted(const char *commandLine)
{
    static char message[COMMAND_LINE_SIZE + 128];
    LogLine("program not started", commandLine);
    if (PLATFORM_IS_WINDOWS || UnattendedRun())
        return;
    strcpy(message, TEXT_NOT_STARTED_BEFORE);
    strcat(message, commandLine);
    strcat(message, TEXT_NOT_STARTED_AFTER);
    MessageBoxA(currentDialog, message, STARTUP_CAPTION, MB_OK | MB_ICONEXCLAMATION);
}

/*
 * Starts a program with default settings, environment references expanded
 * first; waits for it when asked, the installer's windows responding
 * meanwhile (ui/busy.h: Cancel is held until the program has ended), and
 * then keeps the installer's dialog in front for a few seconds (ui/front.h):
 * the program's windows, which may go a moment after it, took the front. A silent run shows no window: a console program
 * gets none. A command line whose expansion does not fit is refused,
 * never cut.
 */
void RunProgram(const char *commandLine, int wait)
{
    static char expanded[COMMAND_LINE_SIZE];
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    startup.cb = STARTUP_INFO_SIZE;
    DWORD length = ExpandEnvironmentStringsA(commandLine, expanded, COMMAND_LINE_SIZE);
    if (length == 0 || length > COMMAND_LINE_SIZE)
        return;
    memset(&process, 0, sizeof process);
    DWORD flags = runOptions.silent ? CREATE_NO_WINDOW : 0;
    if (!CreateProcessA(0, expanded, 0, 0, FALSE, flags, 0, 0, &startup, &process)) {
        ReportNotStarted(expanded);
        return;
    }
    LogLine("program started", expanded);
    StopKeepingInFront();
    if (wait) {
        WaitForProgram(process.hProcess);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        LogNumber("program ended with exit code", (long)code, expanded);
        KeepInFront();
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
