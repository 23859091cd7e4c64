#include "ui/message_box.h"

#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"

void ShowMessageBox(const char *caption, const char *text, UINT icon)
{
    LogLine("message", text);
    if (ReportOnly()) {
        PlatformWriteOutput(text);
        PlatformWriteOutput("\n");
    } else if (runOptions.silent) {
        PlatformWriteError(text);
        PlatformWriteError("\n");
    } else {
        MessageBoxA(mainWindow, text, caption, MB_OK | icon);
    }
}
