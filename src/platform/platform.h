/*
 * The seam between the installer module and the system it runs on.
 *
 * The module calls the Win32 API by its platform names. On Windows this header
 * pulls in the platform's own headers; everywhere else it pulls in the
 * declarations of our own Win32 subset (platform/linux/win32.h). No other file
 * of the module may test which platform it is built for.
 *
 * The module keeps its paths as backslash paths in the ANSI code page (1252).
 * The few run-time library file operations that take a path go through the
 * Platform* routines below, so that the Linux layer can translate module paths
 * to file-system paths (slashes, UTF-8) in exactly one place.
 */
#ifndef QEL_PLATFORM_PLATFORM_H
#define QEL_PLATFORM_PLATFORM_H

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <ddeml.h>
#include <shlobj.h>
#else
#include "platform/linux/win32.h"
#endif

#include <errno.h>
#include <stdint.h>
#include <stdio.h>

/* Opens a buffered stream on a module path; fopen's modes. Null on failure. */
FILE *PlatformOpenFile(const char *path, const char *mode);

/* Deletes a file (not a folder). 0 on success, -1 with errno set. */
int PlatformRemoveFile(const char *path);

/* Creates one folder. 0 on success, -1 with errno set (ENOENT, EEXIST, ...). */
int PlatformMakeFolder(const char *path);

/* Non-zero when the path names an existing file or folder (existence only). */
int PlatformPathExists(const char *path);

/*
 * Writes the current directory of a drive (1 = A, ..., 0 = the current drive)
 * into buffer as a full module path: "X:\dir" on Windows; on Linux, which has
 * no drives, "\dir" (the drive part is empty and the drive number is ignored).
 * Returns 0 when it cannot be determined or does not fit.
 */
int PlatformDriveDirectory(int drive, char *buffer, int size);

/*
 * Flushes the stream and sets the last-modification time of its file to a DOS
 * date and time (date in the high 16 bits, time in the low 16 bits), taken as
 * local time. Returns 0 on failure.
 */
int PlatformSetStreamTime(FILE *stream, uint32_t dosDateTime);

#endif
