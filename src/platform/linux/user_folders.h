/*
 * The user's configuration and data folders, folder creation and atomic file
 * replacement: what the registry store and the desktop menu share. All paths
 * here are file-system paths (slashes, UTF-8).
 */
#ifndef QEL_PLATFORM_LINUX_USER_FOLDERS_H
#define QEL_PLATFORM_LINUX_USER_FOLDERS_H

#include <stddef.h>

/* The configuration folder ($XDG_CONFIG_HOME, else ~/.config). 0 when neither is known or it does not fit. */
int UserConfigFolder(char *out, size_t size);

/* The data folder ($XDG_DATA_HOME, else ~/.local/share). 0 when neither is known or it does not fit. */
int UserDataFolder(char *out, size_t size);

/* Creates a folder and any missing parents. Returns 0 on failure. */
int MakeFolders(const char *path);

/*
 * Replaces the file at path with size bytes of data: written to a temporary
 * file beside it, then renamed over it, so a reader sees the old file or the
 * new one, never a part. Creates missing parent folders. Returns 0 on failure.
 */
int WriteFileAtomically(const char *path, const char *data, size_t size);

/* Appends text to the path buffer; returns 0 (buffer unchanged) when it does not fit. */
int AppendPath(char *path, size_t size, const char *text);

#endif
