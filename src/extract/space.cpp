#include "extract/space.h"

#include <string.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "extract/masks.h"
#include "platform/platform.h"
#include "run/fatal.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"

/* Each file takes whole blocks of the disk: counted in blocks this big. */
enum { BLOCK_BYTES = 4096 };

uint64_t SelectedBytes()
{
    uint64_t total = 0;
    int status = exitStatus;
    /* damage met here is left to the extraction that follows to report */
    damageQuiet = 1;
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    while (ReadFileHeader() > 0) {
        NormaliseAttributes();
        if (!(entryState.flags & ENTRY_CONTINUED_FROM) && !IsDirectoryAttribute(entryState.attributes) &&
            !IsVolumeLabelAttribute(entryState.attributes) && IsSelected(entryState.entryName))
            total += (entryState.unpackedSize + BLOCK_BYTES - 1) & ~(uint64_t)(BLOCK_BYTES - 1);
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
    damageQuiet = 0;
    exitStatus = status;
    return total;
}

/* The free bytes of the volume of the folder, or of the nearest folder
   above it that is there (the destination is often made by the run). */
static int FreeSpaceOf(const char *folder, uint64_t *free)
{
    char path[PATH_SIZE];
    strcpy(path, folder);
    for (;;) {
        if (PlatformFreeSpace(path, free))
            return 1;
        char *cut = strrchr(path, '\\');
        if (!cut)
            return 0;
        /* "\" or "C:\" is the last folder to ask */
        if (cut == path || cut[-1] == ':') {
            if (cut[1] == 0)
                return 0;
            cut++;
        }
        *cut = 0;
    }
}

void CheckFreeSpace()
{
    uint64_t free;
    if (runOptions.noDiskSpace || !ArchiveStream || !FreeSpaceOf(destinationFolder, &free))
        return;
    uint64_t needed = SelectedBytes();
    if (needed <= free)
        return;
    char neededText[24], freeText[24];
    /* in KB, rounded up: a need is never shown smaller than it is */
    FormatSize(neededText, (needed + 1023) >> 10);
    FormatSize(freeText, free >> 10);
    const char *parts[] = {TEXT_NO_SPACE_BEFORE, neededText, TEXT_NO_SPACE_FREE, freeText, TEXT_NO_SPACE_AFTER, 0};
    WriteErrorExit(parts);
}
