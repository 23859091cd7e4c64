/*
 * Turns the archive stream's position into a progress bar setting and, at the same pace, lets
 * waiting window messages through. The start call stores the bar for the later calls and the end
 * call drops it. Without a bar, the pacing and dispatching still go on.
 */
#include "ui/extraction_progress.h"

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "ui/busy.h"

enum { BAR_RANGE = 1000, SHOW_PERIOD = 50 };

static HWND bar;
static DWORD lastShown;

void StartExtractionProgress(HWND progressBar)
{
    bar = progressBar;
    lastShown = GetTickCount();
    if (!bar)
        return;
    SendMessageA(bar, PBM_SETRANGE32, 0, BAR_RANGE);
    SendMessageA(bar, PBM_SETPOS, 0, 0);
}

/* The part of the current volume's blocks read, in thousandths; both
   counts are scaled down first, so that their product fits 32 bits. */
static int ArchivePart()
{
    ArchivePos first = (ArchivePos)archiveOffset + MARKER_SIZE + mainHeader.headerSize;
    ArchivePos position = ArchiveStream ? TellStream(ArchiveStream) : 0;
    if (archiveEnd <= first || position <= first)
        return 0;
    if (position >= archiveEnd)
        return BAR_RANGE;
    uint64_t done = (uint64_t)(position - first), span = (uint64_t)(archiveEnd - first);
    // Halving both keeps their ratio, and 0x1FFFFF * 1000 fits 32 bits. A span of 0x400000 with
    // 0x100000 done becomes 0x100000 and 0x40000, which gives 250.
    while (span > 0x1FFFFF) {
        span >>= 1;
        done >>= 1;
    }
    return (int)((uint32_t)done * BAR_RANGE / (uint32_t)span);
}

void ShowExtractionProgress(int now)
{
    DWORD time = GetTickCount();
    // The unsigned difference stays right when the tick count wraps to zero.
    if (!now && time - lastShown < SHOW_PERIOD)
        return;
    lastShown = time;
    if (bar)
        SendMessageA(bar, PBM_SETPOS, (WPARAM)ArchivePart(), 0);
    KeepResponding();
}

void EndExtractionProgress()
{
    if (bar)
        SendMessageA(bar, PBM_SETPOS, BAR_RANGE, 0);
    bar = 0;
}
