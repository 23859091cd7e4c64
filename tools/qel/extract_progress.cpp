#include "extract_progress.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "archive/stream.h"
#include "progress.h"

static std::unique_ptr<Progress> progress;
static uint64_t filesStarted;

/* How far the walk is: the archive position (0 once the stream is gone). */
static uint64_t ArchivePosition()
{
    long position = ArchiveStream ? std::ftell(ArchiveStream) : 0;
    return uint64_t(position > 0 ? position : 0);
}

void StartExtractProgress()
{
    if (!isatty(2) || !ArchiveStream)
        return;
    progress = std::make_unique<Progress>(0, uint64_t(StreamLength(ArchiveStream)));
}

void ShowExtractProgress(const char *)
{
    if (progress)
        progress->Set(filesStarted++, ArchivePosition());
}

void EndExtractProgress()
{
    if (!progress)
        return;
    progress->Set(filesStarted, ArchivePosition());
    progress.reset();
}
