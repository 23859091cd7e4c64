#include "ui/script_commands.h"

#include "run/run_state.h"
#include "script/install_state.h"
#include "ui/busy.h"
#include "ui/dialogs.h"
#include "ui/extraction_progress.h"

void StartDialogs()
{
    currentDialog = mainWindow;
}

void RunWhileBusy(HWND window, HWND progressBar, void (*work)())
{
    StartExtractionProgress(progressBar);
    BusyState outer = BeginBusy(window, 1);
    work();
    EndExtractionProgress();
    EndBusy(outer);
}

void AbortDialogs(HWND window)
{
    int isDialog = window && window != mainWindow;
    StopFade();
    if (isDialog) {
        ReleaseDialogName(window);
        EndDialog(window, 0);
    }
    /* an extraction stops after its current file, and its Extract ends the
       rest then: the windows it works in stay until it has */
    if (extractionRunning)
        return;
    if (mainWindow)
        DestroyWindow(mainWindow);
    DeleteFonts();
}
