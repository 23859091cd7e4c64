/*
 * qel x and the files already where entries go: asked about one by one on
 * a terminal (yes, no, all, none), all replaced with -y, all kept with -n;
 * with no terminal and no option they are kept, each named, and the run
 * ends with status 1.
 */
#ifndef QEL_TOOLS_EXISTING_FILES_H
#define QEL_TOOLS_EXISTING_FILES_H

#include <cstdint>

enum class Existing { ASK, REPLACE, KEEP };

/* The choice of the command line; ASK becomes keep-and-say without a terminal. */
void SetExistingPolicy(Existing policy);

/* Files kept because they existed and nobody was asked. */
uint64_t FilesKeptUnasked();

/* The core's createOutput for qel x: the entry's file at path (the module's
   form) unless a file there is to be kept, when the entry is only checked. */
int CreateUnlessKept(char *path);

#endif
