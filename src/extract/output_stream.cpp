#include <string.h>

#include "extract/extract.h"
#include "run/host.h"
#include "run/run_state.h"

FILE *OutputStream;

/* The destination is the user's choice; what follows it comes from the
   archive and is walked without following links. */
int CreateOutputFile(char *path)
{
    OutputStream = PlatformCreateEntryFile(path, (int)strlen(destinationFolder));
    return OutputStream ? CREATED_FILE : CREATED_NONE;
}

int CreateFolderEntry(char *path, uint32_t attributes)
{
    return PlatformMakeEntryFolder(path, (int)strlen(destinationFolder), attributes);
}

void DropOutputFile()
{
    FILE *stream = OutputStream;
    OutputStream = 0;
    PlatformDropEntryFile(stream);
}
