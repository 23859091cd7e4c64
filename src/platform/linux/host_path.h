/*
 * The one translation point between the module's paths (backslashes, code
 * page 1252) and the file system's (slashes, UTF-8). Every call of the layer
 * that takes or returns a path goes through these two routines.
 */
#ifndef QEL_PLATFORM_LINUX_HOST_PATH_H
#define QEL_PLATFORM_LINUX_HOST_PATH_H

#include <stddef.h>

/* Module path to file-system path. Returns 0 when it does not fit. */
int ToHostPath(const char *modulePath, char *out, size_t size);

/* File-system path to module path; characters 1252 lacks become '?'. Returns 0 when it does not fit. */
int ToModulePath(const char *hostPath, char *out, size_t size);

/* Room for any translated path: a 260-character module path grows at most threefold. */
enum { HOST_PATH_SIZE = 1024 };

#endif
