/*
 * The one translation point between the module's paths (backslashes) and
 * the file system's (slashes); both are UTF-8 in practice, whatever bytes
 * a name holds passing through unchanged. Every call of the layer that
 * takes or returns a path goes through these routines.
 */
#ifndef QEL_PLATFORM_LINUX_HOST_PATH_H
#define QEL_PLATFORM_LINUX_HOST_PATH_H

#include <stddef.h>

/* Module path to file-system path. Returns 0 when it does not fit. */
int ToHostPath(const char *modulePath, char *out, size_t size);

/* File-system path to module path. Returns 0 when it does not fit. */
int ToModulePath(const char *hostPath, char *out, size_t size);

/* A module path as a Linux user reads it, in place: the file-system path. */
void HostPathShown(char *path);

/* Room for any translated path: a module path of 259 characters of up to
   four bytes each, and more than that on the way in. */
enum { HOST_PATH_SIZE = 4096 };

#endif
