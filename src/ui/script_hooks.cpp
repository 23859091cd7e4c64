#include "ui/script_commands.h"

#include "run/run_state.h"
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
    BusyState outer = BeginBusy(window);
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
    if (mainWindow)
        DestroyWindow(mainWindow);
    DeleteFonts();
}
