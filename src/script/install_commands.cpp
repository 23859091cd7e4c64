#include "script/commands.h"

#include "extract/destination.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/messages.h"
#include "script/install_state.h"
#include "script/script_host.h"
#include "script/tokens.h"

/* RemoveFile path: deletes a file (not a folder); the result is ignored. */
void RemoveFile(BlockContext *block)
{
    const char *path = GetWholeToken(block, 1);
    if (path && path[0])
        PlatformRemoveFile(path);
}

/* The extraction itself; ExtractOk tells how it went. */
static void RunExtraction()
{
    extractionRunning = 1;
    int whole = ExtractFiles();
    extractionRunning = 0;
    /* what comes after (a program started from the destination) finds
       every file in place */
    if (!PlatformPlaceEntryFiles())
        FatalExit(MESSAGE_NONE, EXIT_WRITE_ERROR);
    SetVariable(EXTRACT_OK_VARIABLE, whole);
}

/*
 * Extract [$id [$bar]]: runs the extraction, showing each written entry's
 * name in the referenced control and how far it is in the progress bar,
 * and sets ExtractOk to 1 when every selected entry was written, else 0.
 * Meanwhile the dialog holds its commands (the host's whileBusy) but
 * Cancel, whose block may stop the installation: the extraction then ends
 * after its current file, and the stop is carried out here. The command table does not offer it while an
 * extraction runs, so a dialog opened by the extraction cannot nest one.
 */
void Extract(BlockContext *block)
{
    if (extractionRunning)
        return;
    /* never somewhere else: a folder that cannot be written stops here */
    char folder[PATH_SIZE];
    int verdict = CheckDestination(destinationFolder, DESTINATION_WRITABLE, folder);
    if (verdict != DESTINATION_TAKEN) {
        coreHost->showMessage(DestinationMessage(verdict));
        SetFailureStatus(EXIT_NOT_EXTRACTED);
        SetVariable(EXTRACT_OK_VARIABLE, 0);
        return;
    }
    if (block->argument[0] == '$')
        progressControl = GetDlgItem(block->window, ParseNumber(block->argument + 1));
    else
        progressControl = 0;
    const char *bar = GetToken(block->line, 2);
    HWND progressBar = bar[0] == '$' ? GetDlgItem(block->window, ParseNumber(bar + 1)) : 0;
    if (scriptHost->whileBusy)
        scriptHost->whileBusy(block->window, progressBar, RunExtraction);
    else
        RunExtraction();
    /* stopped meanwhile (Cancel, then Stop): the rest of the stop now */
    if (quitting)
        Abort(block);
}

/* Include mask: adds a mask; without one the include list is emptied. A
   mask that had to be cut would select other entries: it is not added. */
void Include(BlockContext *block)
{
    const char *mask = GetWholeToken(block, 1);
    if (!mask)
        return;
    if (mask[0])
        AddIncludeMask(mask);
    else
        WalkIncludeMasks(2);
}

/* Exclude mask: adds a mask; without one the exclude list is emptied. A cut
   mask is not added. */
void Exclude(BlockContext *block)
{
    const char *mask = GetWholeToken(block, 1);
    if (!mask)
        return;
    if (mask[0])
        AddExcludeMask(mask);
    else
        AddExcludeMask(0);
}

/* Run and RunWait command-line: starts a program, waiting for it or not. */
static void StartProgram(BlockContext *block, int wait)
{
    const char *commandLine = GetWholeToken(block, 1);
    if (commandLine && commandLine[0] && scriptHost->runProgram)
        scriptHost->runProgram(commandLine, wait);
}

void Run(BlockContext *block)
{
    StartProgram(block, 0);
}

void RunWait(BlockContext *block)
{
    StartProgram(block, 1);
}
