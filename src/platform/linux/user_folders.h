/*
 * The configuration and data folders, folder creation and atomic file
 * replacement: what the registry store and the desktop menu share. All paths
 * here are file-system paths (slashes, UTF-8).
 */
#ifndef QEL_PLATFORM_LINUX_USER_FOLDERS_H
#define QEL_PLATFORM_LINUX_USER_FOLDERS_H

#include <stddef.h>

/*
 * The folders the registry store and the desktop menu go to. A user's
 * own: the configuration folder $XDG_CONFIG_HOME, else ~/.config, the data
 * folder $XDG_DATA_HOME, else ~/.local/share. One who may write the
 * system's configuration (/etc: root) installs for everyone, into /etc/xdg
 * and /usr/local/share (all three below $QEL_SYSTEM_ROOT when it is set),
 * which every user's menu reads, unless XDG_CONFIG_HOME or XDG_DATA_HOME
 * names a folder of its own. 0 when none is known or it does not fit.
 */
int ConfigFolder(char *out, size_t size);
int DataFolder(char *out, size_t size);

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
