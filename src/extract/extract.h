/*
 * The extraction driver: walks every entry and writes, decodes or skips it.
 */
#ifndef QEL_EXTRACT_EXTRACT_H
#define QEL_EXTRACT_EXTRACT_H

#include <stdint.h>
#include <stdio.h>

#include "platform/platform.h"

/* The output file being written; null when none is open. */
extern FILE *OutputStream;

/* Closes the output file and removes it; what its name named stays. */
void DropOutputFile();

/*
 * Walks every entry, writing the selected ones under destinationFolder.
 * Returns 1 when every selected entry was written, 0 after a failure
 * (exitStatus tells which; the last failure wins).
 */
int ExtractFiles();

/* The core's own output below destinationFolder: a new file for path under
   a temporary name (CREATED_FILE, or CREATED_NONE with errno), and a
   directory entry's folder with its parents (0, or -1 with errno); a link
   met below the destination fails with ELOOP. */
int CreateOutputFile(char *path);
int CreateFolderEntry(char *path, uint32_t attributes);

#endif
