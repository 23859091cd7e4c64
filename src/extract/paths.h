/*
 * Folder creation and path completion.
 */
#ifndef QEL_EXTRACT_PATHS_H
#define QEL_EXTRACT_PATHS_H

#include <stdint.h>

/* 0 when created, -1 with errno (ENOENT, EEXIST, ...) when not. */
int MakeDirectory(const char *path, uint32_t attributes);

/* Creates every folder along path (not its last component); slashes become backslashes. */
void CreatePathDirectories(char *path);

/* Completes a folder to a full path in out (260 characters). */
void MakeFullPath(char *out, const char *path);

#endif
