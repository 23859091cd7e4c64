/*
 * Folder creation and path completion.
 */
#ifndef QEL_EXTRACT_PATHS_H
#define QEL_EXTRACT_PATHS_H

#include <stddef.h>
#include <stdint.h>

/* 0 when created, -1 with errno (ENOENT, EEXIST, ...) when not. */
int MakeDirectory(const char *path, uint32_t attributes);

/* Creates every folder along path (not its last component); slashes become backslashes. */
void CreatePathDirectories(char *path);

/* Completes a folder to a full path in out (PATH_SIZE bytes, 259 characters). */
void MakeFullPath(char *out, const char *path);

/* MakeFullPath, ending in a backslash. Returns its length, 0 when the
   backslash does not fit or the path is empty. */
size_t MakeFullFolderPath(char *out, const char *path);

enum {
    OUTPUT_PATH_OK = 0,
    OUTPUT_PATH_UNSAFE = 1,   /* the name would leave the folder, names nothing, or holds a forbidden character */
    OUTPUT_PATH_TOO_LONG = 2, /* folder and name do not fit 259 characters */
};

/* 1 when a component of name (separated by either slash) is a device name
   of Windows (CON, NUL, COM1, ..., with any extension), ends in a dot or
   a blank, or holds a forbidden character: no system may hold it, so that
   an archive installs alike. */
int HasUnsafeComponent(const char *name);

/* 1 when c (not a NUL) may not stand in an entry's name: a control
   character (below 0x20, 0x7F) or one of : * ? " < > |, which Windows
   refuses in names. */
int IsForbiddenNameCharacter(unsigned char c);

/*
 * Builds the output path of an entry into out (PATH_SIZE bytes, 259
 * characters): folder followed by name. A name that is not a plain
 * relative path (empty, a leading separator, a drive or any colon, a
 * forbidden character, a ".." component, a device name or a name Windows
 * would shorten) is refused. Returns one of the OUTPUT_PATH values; out is
 * empty unless it is OK.
 */
int BuildOutputPath(char *out, const char *folder, const char *name);

/* 1 when path lies below folder (which ends in its backslash) as a name
   that an extraction into folder takes (no ".." part, no device name, no
   forbidden character): no other path names what an installation into
   folder made there. */
int PathBelowFolder(const char *path, const char *folder);

/* 1 when path (no backslash at its end) is folder itself or a folder on
   the way to it. */
int FolderOnTheWay(const char *path, const char *folder);

#endif
