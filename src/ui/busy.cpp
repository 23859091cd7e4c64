#include "ui/busy.h"

#include "run/run_state.h"
#include "ui/dialogs.h"

static BusyState busy;

BusyState BeginBusy(HWND dialog, int cancelAtOnce)
{
    BusyState outer = busy;
    busy.dialog = dialog != mainWindow ? dialog : 0;
    busy.active = 1;
    busy.cancelHeld = 0;
    busy.cancelAtOnce = cancelAtOnce;
    return outer;
}

/* The held Cancel reaches the dialog as it would have: its block runs,
   or a message dialog takes it as its answer. A dialog that has gone
   meanwhile asks nothing. */
void EndBusy(BusyState outer)
{
    BusyState ended = busy;
    busy = outer;
    if (ended.cancelHeld && !quitting && ended.dialog && IsWindow(ended.dialog))
        SendMessageA(ended.dialog, WM_COMMAND, IDCANCEL, 0);
}

int HoldCommand(HWND dialog, int commandId)
{
    if (!HoldsInput(dialog))
        return 0;
    if (commandId == IDCANCEL) {
        if (busy.cancelAtOnce)
            return 0;
        busy.cancelHeld = 1;
    }
    return 1;
}

int HoldsInput(HWND dialog)
{
    return busy.active && dialog == busy.dialog;
}

void KeepResponding()
{
    if (busy.active)
        PlatformDispatchWaiting(busy.dialog);
}

void WaitForProgram(HANDLE process)
{
    BusyState outer = BeginBusy(currentDialog, 0);
    PlatformWaitForProgram(process, busy.dialog);
    EndBusy(outer);
}
