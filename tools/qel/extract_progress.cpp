#include "extract_progress.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "archive/stream.h"
#include "platform/platform.h"
#include "progress.h"
#include "script/install_state.h"

static std::unique_ptr<Progress> progress;
static uint64_t filesStarted;

/* A file is about to be written: the archive position tells how far the walk is. */
static LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SETTEXT)
        return DefWindowProcA(window, message, wParam, lParam);
    long position = ArchiveStream ? std::ftell(ArchiveStream) : 0;
    progress->Set(filesStarted++, uint64_t(position > 0 ? position : 0));
    return TRUE;
}

void StartExtractProgress()
{
    if (!isatty(2) || !ArchiveStream)
        return;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ProgressProc;
    windowClass.lpszClassName = "QelProgress";
    RegisterClassA(&windowClass);
    progressControl = CreateWindowExA(0, "QelProgress", "", 0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (progressControl)
        progress = std::make_unique<Progress>(0, uint64_t(StreamLength(ArchiveStream)));
}

void EndExtractProgress()
{
    if (!progressControl)
        return;
    long position = ArchiveStream ? std::ftell(ArchiveStream) : 0;
    progress->Set(filesStarted, uint64_t(position > 0 ? position : 0));
    progress.reset();
    DestroyWindow(progressControl);
    progressControl = 0;
}
