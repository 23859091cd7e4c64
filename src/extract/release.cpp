#include "extract/release.h"

#include <stdlib.h>

#include "archive/headers.h"
#include "archive/stream.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "run/fatal.h"
#include "run/run_state.h"
#include "unpack/packed_stream.h"

/* What a run before left open is closed first: a reset never leaks it. */
void ResetCoreState()
{
    ReleaseRun(RELEASE_STREAMS);
    ResetRunState();
    releaseRun = ReleaseRun;
    AddExcludeMask(0);
}

void ReleaseRun(int what)
{
    WipePassword();
    if (what & RELEASE_STREAMS) {
        if (ArchiveStream) {
            FILE *stream = ArchiveStream;
            ArchiveStream = 0;
            packedStream.input = 0;
            fclose(stream);
        }
        DropOutputFile();
        WalkIncludeMasks(2);
    }
    if (what & RELEASE_BUFFERS)
        FreeBuffers();
}

void FreeBuffers()
{
    free(UnpackWindow);
    UnpackWindow = 0;
    free(scanBuffer);
    scanBuffer = 0;
    free(includeMasks.storage);
    includeMasks.storage = 0;
    includeMasks.used = includeMasks.count = includeMasks.cursor = includeMasks.index = 0;
    free(excludeMasks.storage);
    excludeMasks.storage = 0;
    excludeMasks.used = excludeMasks.count = 0;
}
