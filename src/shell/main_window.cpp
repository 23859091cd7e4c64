#include "shell/main_window.h"

#include <stdlib.h>
#include <string.h>

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "extract/release.h"
#include "extract/destination.h"
#include "extract/paths.h"
#include "integrity/crc.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "script/install_state.h"
#include "script/script.h"
#include "shell/check_list.h"
#include "shell/module_host.h"
#include "ui/answers.h"
#include "ui/dialog_templates.h"
#include "ui/fade.h"
#include "ui/front.h"
#include "ui/system_actions.h"
#include "uninstall/uninstall.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

int runStarted;

enum { IDLE_REDRAW_DELAY = 100 };

/* The one start-up message style; the process ends right after it. */
static void StartupMessage(const char *text)
{
    ShowStartupMessage(text);
}

/* Opens the own file and finds the archive in it; ends the process when
   either fails, unless the file is an uninstaller (no archive, an install
   record beside it): 0 then. */
static int OpenOwnArchive()
{
    ArchiveStream = modulePath[0] ? PlatformOpenFile(modulePath, "rb") : 0;
    if (!ArchiveStream) {
        /* why, from the system, and where */
        static char message[PATH_SIZE + 512];
        char reason[256];
        PlatformErrorText(reason, sizeof reason);
        strcpy(message, modulePath[0] ? TEXT_CANNOT_OPEN_SELF : TEXT_CANNOT_FIND_SELF);
        strcat(message, modulePath);
        PlatformShowPath(message);
        strcat(message, ": ");
        strcat(message, reason);
        strcat(message, ".");
        StartupMessage(message);
        FatalExit(MESSAGE_NONE, EXIT_CANNOT_OPEN_SELF);
    }
    if (!LocateArchive()) {
        FILE *stream = ArchiveStream;
        ArchiveStream = 0; /* closed here once, not again by the release */
        CloseStream(stream);
        if (UninstallRecordBeside())
            return 0;
        StartupMessage(NamedAsUninstaller() ? TEXT_NO_RECORD : TEXT_NO_ARCHIVE);
        DamagedExit(MESSAGE_NONE);
    }
    ownModuleSize = archiveOffset;
    return 1;
}

/* A damaged or cut installer (its integrity record does not hold, or its
   script is damaged) ends before its script runs: nothing is written, no
   dialog is shown. /CHECK checks it instead, naming what is damaged.
   The message is the script's (a Messages block) when the script itself
   passed its check. Returns 1 when the run goes on. */
static int CheckOwnArchive()
{
    int intact = VolumeIntact();
    if (!LoadScript()) {
        free(InstallScript);
        InstallScript = 0;
        intact = 0;
    }
    /* /CHECK goes on to name what is damaged */
    if (runOptions.check) {
        CheckArchive(intact);
        return 0;
    }
    if (!intact)
        DamagedExit(MESSAGE_DAMAGED_ARCHIVE);
    return 1;
}

/* The destination the command line gives (/D=, --target) is the run's from
   the start, made a full path; the script's own SetDestination text then
   leaves it alone. One too long to hold its files is refused with the
   message a folder typed gets, and ends the run; so is, on Windows, one
   that is not a full path (relative to where?), which a Linux program
   takes from the current folder, as its shell does. */
static void TakeTargetFolder()
{
    char *target = runOptions.target;
    if (!target[0])
        return;
    char full[PATH_SIZE];
    size_t length = 0;
    int verdict = CheckDestination(target, PLATFORM_IS_WINDOWS ? DESTINATION_FULL : DESTINATION_FORM, target);
    if (verdict == DESTINATION_TAKEN && !(length = MakeFullFolderPath(full, target)))
        verdict = DESTINATION_TOO_LONG;
    if (verdict != DESTINATION_TAKEN) {
        coreHost->showMessage(DestinationMessage(verdict));
        FatalExit(MESSAGE_NONE, EXIT_DAMAGED);
    }
    memcpy(destinationFolder, full, length + 1);
    LogShownPath("destination", destinationFolder);
}

void AllocateRunBuffers()
{
    InitCrcTable(); /* the unpacking checks what it unpacked */
    UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
    decoder.windowUsed = WINDOW_SIZE;
    if (UnpackWindow)
        /* zeroed: a cut first block reads no stale bytes */
        decoder.inputBuffer = (uint8_t *)calloc(1, INPUT_BUFFER_SIZE);
    if (!UnpackWindow || !decoder.inputBuffer || !UnpackDialogTemplates()) {
        StartupMessage(TEXT_NO_MEMORY);
        FatalExit(MESSAGE_NONE, EXIT_OUT_OF_MEMORY);
    }
}

/* The whole run, from the own file to the end of the script. Returns 0. */
static LRESULT OnCreate(HWND window)
{
    runStarted = 1;
    ResetScriptState();
    mainWindow = window;
    GetModuleFileNameA(appInstance, modulePath, PATH_SIZE);
    modulePath[PATH_SIZE - 1] = 0;
    InitCrcTable();
    LogShownPath("installer", modulePath);
    TakeTargetFolder();
    if (!OpenOwnArchive()) {
        exitStatus = Uninstall();
        DestroyWindow(mainWindow);
        return 0;
    }
    if (!CheckOwnArchive() || ReportOnly()) {
        if (runOptions.list)
            ListArchive();
        else if (runOptions.info)
            ShowInfo();
        else if (runOptions.version)
            ShowVersion();
        DestroyWindow(mainWindow);
        return 0;
    }
    dialogBrush = CreateSolidBrush(0xC0C0C0);
    scriptStartTime = GetTickCount();
    if (AnswersPending())
        SetTimer(mainWindow, ANSWER_TIMER_ID, ANSWER_PERIOD, 0);
    RunScript();
    DestroyWindow(mainWindow);
    return 0;
}

/* Releases the run and ends the message loop. Returns 0. */
static LRESULT OnDestroy()
{
    exitStatus = EndInstallation(exitStatus);
    quitting = 1;
    if (ArchiveStream) {
        FILE *stream = ArchiveStream;
        ArchiveStream = 0;
        fclose(stream);
    }
    DeleteObject(dialogBrush);
    dialogBrush = 0;
    if (ddeConversation)
        DdeDisconnect(ddeConversation);
    ddeConversation = 0;
    ReleaseRun(RELEASE_BUFFERS);
    PostQuitMessage(0);
    mainWindow = 0;
    return 0;
}

/* Redraws the idle dialog once, the first time it waits more than 100 ms
   after the script started. Returns 0. */
static LRESULT OnEnterIdle(HWND idleDialog)
{
    if (!idleRedrawDone && (int32_t)(GetTickCount() - scriptStartTime) > IDLE_REDRAW_DELAY) {
        idleRedrawDone = 1;
        InvalidateRect(idleDialog, 0, TRUE);
        UpdateWindow(idleDialog);
    }
    return 0;
}

/* The main window procedure: the run, its end, the fade, answer and front
   ticks, the idle redraw. */
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return OnCreate(window);
    case WM_DESTROY:
        return OnDestroy();
    case WM_TIMER:
        if (wParam == ANSWER_TIMER_ID)
            AnswerStep();
        else if (wParam == FRONT_TIMER_ID)
            FrontStep();
        else
            FadeStep();
        return 1;
    case WM_ENTERIDLE:
        return OnEnterIdle((HWND)lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
