#include <string.h>

#include "platform/platform.h"
#include "run/fatal.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_state.h"
#include "shell/command_line.h"
#include "shell/main_window.h"
#include "shell/module_host.h"
#include "ui/answers.h"
#include "uninstall/uninstall.h"

static const char MainClassName[] = "QelInstallerMain";

/* Registers the main window class; returns its atom, 0 on failure. */
ATOM RegisterMainClass(HINSTANCE instance)
{
    WNDCLASSA windowClass;
    windowClass.style = 0;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, ICON_NAME);
    if (!windowClass.hIcon)
        windowClass.hIcon = LoadIconA(0, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(0, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(INT_PTR)(COLOR_WINDOW + 1);
    windowClass.lpszMenuName = 0;
    windowClass.lpszClassName = MainClassName;
    return RegisterClassA(&windowClass);
}

/*
 * The entry routine. The whole installation runs inside the creation of the
 * hidden main window, which destroys itself at the end; the window system then
 * reports the creation as failed, so the run's own status is returned whenever
 * the run has started. 0 only when no run could start.
 */
/* The switch the command line refuses, named in a start-up message: one
   it does not know, or one without the value it needs. */
static void RefuseSwitch()
{
    static char message[PATH_SIZE + 160];
    if (runOptions.needs) {
        strcpy(message, TEXT_SWITCH_NEEDS_BEFORE);
        strcat(message, runOptions.refused);
        strcat(message, TEXT_SWITCH_NEEDS);
        strcat(message, runOptions.needs);
        strcat(message, TEXT_SWITCH_NEEDS_AFTER);
    } else {
        strcpy(message, TEXT_UNKNOWN_SWITCH_BEFORE);
        strcat(message, runOptions.refused);
    }
    strcat(message, TEXT_SWITCH_HELP);
    ShowStartupMessage(message);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int)
{
    UseModuleHost();
    appInstance = instance;
    /* the uninstaller's copy that removes it once it has ended */
    if (FinishUninstallerRemoval(commandLine))
        return EXIT_OK;
    AllocateRunBuffers();
    int count;
    char **items = PlatformArguments(commandLine, &count);
    if (!ParseCommandLine(count, items)) {
        RefuseSwitch();
        return EXIT_DAMAGED;
    }
    if (runOptions.help) {
        if (runOptions.silent) {
            PlatformWriteOutput(TEXT_USAGE);
            PlatformWriteOutput("\n");
        } else {
            PlatformShowText(STARTUP_CAPTION, TEXT_USAGE);
        }
        return EXIT_OK;
    }
    /* checking, listing and describing ask nobody anything: their messages
       are answered as a silent run answers them */
    if (ReportOnly())
        runOptions.silent = 1;
    if (!OpenRunLog()) {
        ShowStartupMessage(TEXT_NO_LOG);
        return EXIT_DAMAGED;
    }
    if (!LoadAnswers()) {
        ShowStartupMessage(TEXT_NO_ANSWERS);
        return EXIT_DAMAGED;
    }
    if (!previousInstance && !RegisterMainClass(instance))
        return 0;
    HWND window = CreateWindowExA(0, MainClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0, 0, appInstance, 0);
    if (!runStarted) {
        mainWindow = window;
        if (!window)
            return 0;
    }
    MSG message;
    while (GetMessageA(&message, 0, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    EndRunReport(exitStatus);
    return exitStatus;
}
