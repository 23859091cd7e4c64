/*
 * Holds the state of a run and takes it down again. ReleaseRun wipes the password first, then
 * releases what its flags name; pointers are cleared as they are freed, so a repeated release does
 * no harm.
 */
#include "extract/run_state.h"

#include <stdlib.h>
#include <string.h>

#include "archive/headers.h"
#include "archive/stream.h"
#include "extract/extract.h"
#include "extract/masks.h"
#include "unpack/packed_stream.h"

char modulePath[PATH_SIZE];
char destinationFolder[PATH_SIZE];
char passwordBuffer[PASSWORD_SIZE];
int exitStatus;
int quitting;

void ResetRunState()
{
    destinationFolder[0] = 0;
    // The storage stays allocated for AppendMask to reuse through realloc.
    excludeMasks.count = 0;
    excludeMasks.used = 0;
    // Nothing is closed here, so streams must be released beforehand.
    OutputStream = 0;
    ArchiveStream = 0;
}

void WipePassword()
{
    // Volatile keeps the compiler from dropping writes that nothing reads afterwards.
    volatile char *p = passwordBuffer;
    for (int i = 0; i < PASSWORD_SIZE; i++)
        p[i] = 0;
}

void ReleaseRun(int what)
{
    WipePassword();
    if (what & RELEASE_STREAMS) {
        if (ArchiveStream) {
            FILE *stream = ArchiveStream;
            ArchiveStream = 0;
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
