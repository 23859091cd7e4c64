#include "shell/main_window.h"

#include <stdlib.h>
#include <string.h>

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "extract/paths.h"
#include "extract/fatal.h"
#include "integrity/crc.h"
#include "script/script.h"
#include "shell/check_list.h"
#include "shell/messages.h"
#include "shell/module_host.h"
#include "shell/run_log.h"
#include "shell/run_options.h"
#include "shell/run_state.h"
#include "ui/answers.h"
#include "ui/fade.h"
#include "unpack/packed_stream.h"

int runStarted;

enum { IDLE_REDRAW_DELAY = 100 };

/* The program-group server, by its service and topic names. */
static const char GroupServerService[] = "PROGMAN";
static const char GroupServerTopic[] = "PROGMAN";

/* The one start-up message style; the process ends right after it. */
static void StartupMessage(const char *text)
{
    ShowStartupMessage(text);
}

/* A client-only instance answers nothing. */
static HDDEDATA CALLBACK DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return 0;
}

/* Connects to the program-group server; a failure leaves ddeConversation null. */
static void ConnectGroupServer()
{
    if (DdeInitializeA(&ddeInstance, DdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return;
    HSZ service = DdeCreateStringHandleA(ddeInstance, GroupServerService, CP_WINANSI);
    HSZ topic = DdeCreateStringHandleA(ddeInstance, GroupServerTopic, CP_WINANSI);
    ddeConversation = DdeConnect(ddeInstance, service, topic, 0);
    DdeFreeStringHandle(ddeInstance, service);
    DdeFreeStringHandle(ddeInstance, topic);
}

/* Opens the own file and finds the archive in it; ends the process when
   either fails. */
static void OpenOwnArchive()
{
    ArchiveStream = PlatformOpenFile(modulePath, "rb");
    if (!ArchiveStream) {
        StartupMessage(TEXT_CANNOT_OPEN_SELF);
        FatalExit(MESSAGE_NONE, EXIT_CANNOT_OPEN_SELF);
    }
    if (!LocateArchive()) {
        StartupMessage(TEXT_NO_ARCHIVE);
        FILE *stream = ArchiveStream;
        ArchiveStream = 0; /* closed here once, not again by the release */
        CloseStream(stream);
        FatalExit(MESSAGE_NONE, EXIT_DAMAGED);
    }
}

/* A damaged or cut installer (its integrity record does not hold) ends
   before its script runs: nothing is written, no dialog is shown. */
static void CheckOwnArchive()
{
    if (!VolumeIntact()) {
        StartupMessage(TEXT_DAMAGED_INSTALLER);
        FatalExit(MESSAGE_NONE, EXIT_DAMAGED);
    }
}

/* The destination the command line gives (/D=, --target) is the run's from
   the start, made a full path; the script's own SetDestination text then
   leaves it alone. One too long to hold its files ends the run. */
static void TakeTargetFolder()
{
    char *target = runOptions.target;
    if (!target[0])
        return;
    for (char *p = target; *p; p++)
        if (*p == '/')
            *p = '\\';
    char full[PATH_SIZE];
    MakeFullPath(full, target);
    size_t length = strlen(full);
    if (length && full[length - 1] != '\\' && length + 1 < PATH_SIZE) {
        full[length++] = '\\';
        full[length] = 0;
    }
    if (!length || full[length - 1] != '\\') {
        StartupMessage(TEXT_TARGET_TOO_LONG);
        FatalExit(MESSAGE_NONE, EXIT_DAMAGED);
    }
    memcpy(destinationFolder, full, length + 1);
    LogLine("destination", destinationFolder);
}

/* The decoder's buffers, kept for the whole run; ends the process when short. */
static void AllocateBuffers()
{
    UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
    windowUsed = WINDOW_SIZE;
    if (UnpackWindow)
        /* zeroed: a cut first block reads no stale bytes */
        inputBuffer = (uint8_t *)calloc(1, INPUT_BUFFER_SIZE);
    if (!UnpackWindow || !inputBuffer) {
        StartupMessage(TEXT_NO_MEMORY);
        FatalExit(MESSAGE_NONE, EXIT_OUT_OF_MEMORY);
    }
}

/* The whole run, from the own file to the end of the script. Returns 0. */
static LRESULT OnCreate(HWND window)
{
    runStarted = 1;
    mainWindow = window;
    GetModuleFileNameA(appInstance, modulePath, PATH_SIZE);
    modulePath[PATH_SIZE - 1] = 0;
    InitCrcTable();
    ResetRunState();
    char shown[PATH_SIZE];
    strcpy(shown, modulePath);
    PlatformShowPath(shown);
    LogLine("installer", shown);
    TakeTargetFolder();
    OpenOwnArchive();
    AllocateBuffers();
    CheckOwnArchive();
    if (runOptions.check || runOptions.list) {
        if (runOptions.check)
            CheckArchive();
        else
            ListArchive();
        DestroyWindow(mainWindow);
        return 0;
    }
    LoadScript();
    dialogBrush = CreateSolidBrush(0xC0C0C0);
    ConnectGroupServer();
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
    quitting = 1;
    if (ArchiveStream) {
        FILE *stream = ArchiveStream;
        ArchiveStream = 0;
        fclose(stream);
    }
    DeleteObject(dialogBrush);
    dialogBrush = 0;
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

/* The main window procedure: the run, its end, the fade tick, the idle redraw. */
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
        else
            FadeStep();
        return 1;
    case WM_ENTERIDLE:
        return OnEnterIdle((HWND)lParam);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
