#include <errno.h>

#include "extract/extract.h"
#include "extract/fatal.h"
#include "extract/host.h"
#include "extract/paths.h"
#include "extract/run_state.h"

FILE *OutputStream;

/*
 * A first failure may be a read-only file or a missing folder: the file is
 * made writable, removed and its folders created before the second try
 * (which turns any slash of path into a backslash).
 */
int CreateOutputFile(char *path)
{
    OutputStream = PlatformOpenFile(path, "wb");
    if (OutputStream)
        return CREATED_FILE;
    SetFileAttributesA(path, 0);
    PlatformRemoveFile(path);
    CreatePathDirectories(path);
    OutputStream = PlatformOpenFile(path, "wb");
    return OutputStream ? CREATED_FILE : CREATED_NONE;
}

/* A folder that exists already is no failure. */
void CreateFolderEntry(char *path, uint32_t attributes)
{
    if (MakeDirectory(path, attributes) == 0 || errno != ENOENT)
        return;
    CreatePathDirectories(path);
    if (MakeDirectory(path, attributes) != 0 && errno != EEXIST)
        exitStatus = EXIT_NOT_EXTRACTED;
}
