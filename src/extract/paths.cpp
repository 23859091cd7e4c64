#include "extract/paths.h"

#include <string.h>

#include "platform/platform.h"
#include "platform/common/ascii_case.h"
#include "platform/common/text_form.h"
#include "run/run_state.h"

enum { PATH_BUFFER = PATH_SIZE };

/*
 * Creates one folder and gives it attributes. Returns 0 when it was created,
 * -1 with errno from the creation otherwise; a folder that was there before
 * keeps its attributes.
 */
int MakeDirectory(const char *path, uint32_t attributes)
{
    if (PlatformMakeFolder(path) != 0)
        return -1;
    SetFileAttributesA(path, attributes);
    return 0;
}

/*
 * Creates the folders along path, each prefix that ends before a separator,
 * and not its last component. Failures are ignored: an existing folder or a
 * bare drive simply fails. Every separator becomes a backslash.
 */
void CreatePathDirectories(char *path)
{
    for (char *p = path; *p; p++) {
        if (*p != '\\' && *p != '/')
            continue;
        *p = 0;
        PlatformMakeFolder(path);
        *p = '\\';
    }
}

/* Appends text to out (holding used bytes); 0 when the whole would hold
   more than 259 characters. */
static int AppendPath(char *out, size_t *used, const char *text)
{
    size_t length = strlen(text);
    if (*used + length >= PATH_SIZE || TextCharacters(out) + TextCharacters(text) > PATH_CHARACTERS)
        return 0;
    memcpy(out + *used, text, length + 1);
    *used += length;
    return 1;
}

/* Length of the "X:" drive at the start of path: 2, or 0 when there is none. */
static size_t DriveLength(const char *path)
{
    return path[0] && path[1] == ':' ? 2 : 0;
}

/*
 * Completes path (a folder, with or without a drive, absolute or relative)
 * into out, 260 characters. The drive comes from path or else from the
 * current directory; on hosts whose current directory has no drive the
 * result has none either. The result is empty when the current directory
 * cannot be found or when the whole would not fit: a cut path would name
 * another folder.
 */
void MakeFullPath(char *out, const char *path)
{
    char work[PATH_BUFFER];
    size_t pathDrive = DriveLength(path);
    int drive = 0;
    if (pathDrive)
        drive = UpperAscii(path[0]) - 0x40;
    out[0] = 0;
    work[0] = 0;
    /* a full path needs no current folder, which is slow to ask for (every
       file written is recorded by its full path) */
    if (!(pathDrive && path[2] == '\\') && !PlatformDriveDirectory(drive, work, sizeof work))
        return;
    size_t workDrive = DriveLength(work);
    const char *driveText = pathDrive ? path : work;
    size_t used = pathDrive ? pathDrive : workDrive;
    const char *rest = path + pathDrive;
    memcpy(out, driveText, used);
    out[used] = 0;
    int ok = 1;
    /* a Linux user's path begins at the root with a slash */
    if (rest[0] != '\\' && rest[0] != '/') {
        const char *directory = work + workDrive;
        size_t length = strlen(directory);
        ok = AppendPath(out, &used, directory);
        if (ok && (length == 0 || directory[length - 1] != '\\'))
            ok = AppendPath(out, &used, "\\");
    }
    if (ok)
        ok = AppendPath(out, &used, rest);
    if (!ok)
        out[0] = 0;
}

size_t MakeFullFolderPath(char *out, const char *path)
{
    MakeFullPath(out, path);
    size_t length = strlen(out);
    if (length && out[length - 1] != '\\' && TextCharacters(out) < PATH_CHARACTERS) {
        out[length++] = '\\';
        out[length] = 0;
    }
    return length && out[length - 1] == '\\' ? length : 0;
}

/* The first n characters of a and b name the same, as the system compares
   names. */
static int SameStart(const char *a, const char *b, size_t n)
{
    return (PLATFORM_IS_WINDOWS ? ComparePrefixNoCase(a, b, (int)n) : memcmp(a, b, n)) == 0;
}

int PathBelowFolder(const char *path, const char *folder)
{
    char built[PATH_SIZE];
    size_t length = strlen(folder);
    /* what an extraction into folder can have named */
    return length && SameStart(path, folder, length) && BuildOutputPath(built, folder, path + length) == OUTPUT_PATH_OK;
}

int FolderOnTheWay(const char *path, const char *folder)
{
    size_t length = strlen(path);
    return length && length < strlen(folder) && folder[length] == '\\' && SameStart(path, folder, length);
}
