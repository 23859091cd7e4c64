/* The run-time library's file operations; Windows takes module paths as they are. */
#include "platform/platform.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include "platform/common/ascii_case.h"

FILE *PlatformOpenFile(const char *path, const char *mode)
{
    if (mode[0] != 'x')
        return fopen(path, mode);
    /* a new file only: nothing that is there is opened, a link neither */
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    int fd = file != INVALID_HANDLE_VALUE ? _open_osfhandle((intptr_t)file, _O_BINARY) : -1;
    FILE *stream = fd >= 0 ? _fdopen(fd, "w+b") : 0;
    if (!stream && fd >= 0)
        _close(fd);
    else if (!stream && file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return stream;
}

/* A position is set and read through fpos_t, which has 64 bits in every
   msvcrt.dll (the 64-bit fseek there is emulated at some 250 bytes); the
   other origins take only small offsets here (the rest of a volume's main
   header from where it was read). */
int PlatformSeek(FILE *stream, int64_t offset, int origin)
{
    if (origin != SEEK_SET)
        return fseek(stream, (long)offset, origin);
    fpos_t position = offset;
    return fsetpos(stream, &position);
}

/* The length asked of the file itself: that library's fseek moves by
   32-bit positions, which cannot reach the end of a file of 4 GiB (and
   msvcrt.dll's FILE names its file, for one import less). */
int64_t PlatformFileLength(FILE *stream)
{
    return _filelengthi64(stream->_file);
}

int64_t PlatformTell(FILE *stream)
{
    fpos_t position;
    return fgetpos(stream, &position) == 0 ? (int64_t)position : -1;
}

int PlatformRemoveFile(const char *path)
{
    return _unlink(path);
}

int PlatformMakeFolder(const char *path)
{
    return _mkdir(path);
}

int PlatformPathExists(const char *path)
{
    return _access(path, 0) == 0;
}

// Succeeds only when the directory and its terminating null fit in size bytes; _getdcwd returns
// null otherwise, which becomes 0 here.
int PlatformDriveDirectory(int drive, char *buffer, int size)
{
    return _getdcwd(drive, buffer, size) != 0;
}

/*
 * Entry files: created under a temporary name in their folder, renamed over
 * their real name only when whole, every folder below the destination
 * checked so that a reparse point (a link or junction) planted there cannot
 * take a file elsewhere.
 */
static FILE *entryStream;
static char temporaryPath[PLATFORM_PATH_SIZE];
static char finalPath[PLATFORM_PATH_SIZE];

/* The files kept but not placed yet (platform.h), by their real paths. */
enum { QUEUE_MOST = 128 };
static char queue[QUEUE_MOST][PLATFORM_PATH_SIZE];
static int queued;
static int (*syncQueue)();
static int placeFailed;

/* ".qel-" name suffix: the temporary or backup path beside path; 0 when
   it would be too long. */
static int SideName(const char *path, const char *suffix, char *out)
{
    const char *name = path + strlen(path);
    while (name > path && name[-1] != '\\' && name[-1] != '/')
        name--;
    size_t folder = (size_t)(name - path);
    if (folder + 5 + strlen(name) + strlen(suffix) >= PLATFORM_PATH_SIZE)
        return 0;
    memmove(out, path, folder);
    wsprintfA(out + folder, ".qel-%s%s", name, suffix);
    return 1;
}

/* Deletes a file, read-only or not; 1 when it is gone. */
static int DeleteAnyFile(const char *path)
{
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path) || GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
}

/* Renames the temporary file over the final one; most files are new, so
   only a rename that meets one replaces it (a read-only one as any
   other). 1 when done; *replacing set when a file was in the way. */
static int MoveIntoPlace(const char *temporary, const char *final, int *replacing)
{
    if (MoveFileExA(temporary, final, 0))
        return 1;
    *replacing = GetFileAttributesA(final) != INVALID_FILE_ATTRIBUTES;
    if (MoveFileExA(temporary, final, MOVEFILE_REPLACE_EXISTING))
        return 1;
    SetFileAttributesA(final, FILE_ATTRIBUTE_NORMAL);
    return MoveFileExA(temporary, final, MOVEFILE_REPLACE_EXISTING) != 0;
}

/* Places the queued files (the sync first), or removes them when drop is
   set or the sync fails. 1 when all are in place. */
static int PlaceQueue(int drop)
{
    char temporary[PLATFORM_PATH_SIZE], backup[PLATFORM_PATH_SIZE];
    int ok = !drop && !placeFailed && (!queued || syncQueue());
    for (int i = 0; i < queued; i++) {
        int replacing = 0;
        SideName(queue[i], ".tmp", temporary);
        /* the first backup holds what was there before the installation */
        if (ok && SideName(queue[i], ".old", backup) && GetFileAttributesA(backup) == INVALID_FILE_ATTRIBUTES)
            MoveFileA(queue[i], backup);
        if (ok && !MoveIntoPlace(temporary, queue[i], &replacing) && GetLastError() != ERROR_FILE_NOT_FOUND)
            ok = 0;
        if (!ok)
            DeleteAnyFile(temporary);
    }
    queued = 0;
    placeFailed = !drop && !ok;
    errno = ok ? 0 : EIO;
    return ok;
}

void PlatformQueueEntryFiles(int (*sync)())
{
    if (!sync)
        PlaceQueue(1);
    syncQueue = sync;
    placeFailed = 0;
}

int PlatformPlaceEntryFiles()
{
    return PlaceQueue(0);
}

/* Enters or creates the folder path; -1 with errno for a reparse point
   (ELOOP) or another file (ENOTDIR) in its place. */
static int CheckEntryFolder(const char *path, int *created)
{
    DWORD attributes = GetFileAttributesA(path);
    *created = 0;
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Makes one level only, so the parent must exist already; WalkEntryPath ensures that by
        // going from the top down.
        if (!CreateDirectoryA(path, 0)) {
            errno = GetLastError() == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
            return -1;
        }
        *created = 1;
        // Read again so that a folder just made passes the same tests as one that was there
        // before.
        attributes = GetFileAttributesA(path);
    }
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        errno = ELOOP;
        return -1;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = ENOTDIR;
        return -1;
    }
    return 0;
}

/* Creates the folders of the root as the user chose them, then checks
   every folder below it (and the last component when lastToo). */
static int WalkEntryPath(const char *path, int rootLength, int lastToo, int *created)
{
    /* the root of the entries before: made already, once for them all */
    static char madeRoot[PLATFORM_PATH_SIZE];
    char prefix[PLATFORM_PATH_SIZE];
    size_t length = strlen(path);
    if (length >= sizeof prefix) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(prefix, path, length + 1);
    *created = 0;
    int rootMade = rootLength > 0 && (size_t)rootLength == strlen(madeRoot) && !memcmp(path, madeRoot, (size_t)rootLength);
    for (size_t i = 1; i < length; i++) {
        if (prefix[i] != '\\' && prefix[i] != '/')
            continue;
        if ((int)i < rootLength) {
            if (rootMade)
                continue;
            prefix[i] = 0;
            _mkdir(prefix);
            prefix[i] = '\\';
            continue;
        }
        prefix[i] = 0;
        int failed = prefix[i - 1] != '\\' && CheckEntryFolder(prefix, created) != 0;
        prefix[i] = '\\';
        if (failed && rootMade) {
            /* the root's folders went meanwhile: made again */
            madeRoot[0] = 0;
            return WalkEntryPath(path, rootLength, lastToo, created);
        }
        if (failed)
            return -1;
    }
    if (!rootMade && (size_t)rootLength < sizeof madeRoot) {
        memcpy(madeRoot, path, (size_t)rootLength);
        madeRoot[rootLength] = 0;
    }
    return lastToo ? CheckEntryFolder(prefix, created) : 0;
}

int PlatformMakeEntryFolder(char *path, int rootLength, uint32_t attributes)
{
    int created;
    if (WalkEntryPath(path, rootLength, 1, &created) != 0)
        return -1;
    /* a new folder is an ordinary one already: only more is set, at the
       cost of a request of its own */
    if (created && (attributes & ~(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL)))
        SetFileAttributesA(path, attributes);
    return 0;
}

FILE *PlatformCreateEntryFile(char *path, int rootLength)
{
    int created;
    if (entryStream)
        PlatformDropEntryFile(entryStream);
    if (WalkEntryPath(path, rootLength, 0, &created) != 0)
        return 0;
    /* an earlier entry of this name is placed first, so that this one
       finds it and replaces it */
    for (int i = 0; i < queued; i++)
        if (CompareNoCase(queue[i], path) == 0)
            PlaceQueue(0);
    size_t length = strlen(path);
    const char *name = path + length;
    while (name > path && name[-1] != '\\' && name[-1] != '/' && name[-1] != ':')
        name--;
    size_t folderLength = (size_t)(name - path);
    if (!*name || folderLength + 16 >= sizeof temporaryPath) {
        errno = !*name ? EISDIR : ENAMETOOLONG;
        return 0;
    }
    memcpy(finalPath, path, length + 1);
    memcpy(temporaryPath, path, folderLength);
    /* the name made from the entry's: one a killed run left is made anew */
    int named = SideName(path, ".tmp", temporaryPath);
    if (named)
        DeleteAnyFile(temporaryPath);
    for (DWORD i = 0; i < 100; i++) {
        DWORD number = GetTickCount() * 2654435761u + GetCurrentProcessId() + i * 40503u;
        if (!named || i)
            wsprintfA(temporaryPath + folderLength, "~qel%08lx.tmp", (unsigned long)number);
        /* DELETE: the whole file takes its name through this handle */
        HANDLE file = CreateFileA(temporaryPath, GENERIC_READ | GENERIC_WRITE | DELETE, 0, 0, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, 0);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            break;
        }
        int fd = _open_osfhandle((intptr_t)file, _O_BINARY);
        entryStream = fd >= 0 ? _fdopen(fd, "w+b") : 0;
        if (!entryStream) {
            if (fd >= 0)
                _close(fd);
            else
                CloseHandle(file);
            DeleteFileA(temporaryPath);
            break;
        }
        setvbuf(entryStream, 0, _IONBF, 0);
        return entryStream;
    }
    temporaryPath[0] = 0;
    errno = EACCES;
    return 0;
}

// Ignores a null stream or one already kept, since PlatformKeepEntryFile clears entryStream.
void PlatformDropEntryFile(FILE *stream)
{
    if (!stream || stream != entryStream)
        return;
    // The file was opened without sharing, so it must be closed before it can be deleted.
    fclose(stream);
    DeleteFileA(temporaryPath);
    entryStream = 0;
    temporaryPath[0] = 0;
}

/* The time as the file's last-write time; failures are ignored. */
static void SetEntryTime(HANDLE file, uint32_t dosDateTime)
{
    FILETIME local;
    FILETIME universal;
    if (DosDateTimeToFileTime((WORD)(dosDateTime >> 16), (WORD)dosDateTime, &local) &&
        LocalFileTimeToFileTime(&local, &universal))
        SetFileTime(file, 0, 0, &universal);
}

/* 1 when the system's form of the path names what the path does: no
   component that the usual form would drop or change (".", "..", a
   trailing dot or blank, an empty one); the slashes become backslashes. */
static int KeepsItsMeaning(WCHAR *name)
{
    for (WCHAR *start = name;; start++) {
        WCHAR *end = start;
        while (*end && *end != '\\' && *end != '/')
            end++;
        if (end == start || end[-1] == '.' || end[-1] == ' ')
            return 0;
        if (!*end)
            return 1;
        *end = '\\';
        start = end;
    }
}

/* Gives the open file the final name where nothing has it yet: one request
   to the system, where a rename by path opens the file again. The name
   goes in the system's own form of a path on a drive; 0 for any other
   path (a share's takes the rename by path), or when the name is taken. */
static int NameOpenFile(HANDLE file, const char *path)
{
    static struct {
        FILE_RENAME_INFO info;
        WCHAR name[PLATFORM_PATH_SIZE + 8];
    } rename;
    WCHAR *name = rename.info.FileName;
    if (!path[0] || path[1] != ':' || (path[2] != '\\' && path[2] != '/'))
        return 0;
    memcpy(name, L"\\??\\", 4 * sizeof(WCHAR));
    int length = MultiByteToWideChar(CP_ACP, 0, path, -1, name + 4, PLATFORM_PATH_SIZE);
    name[6] = '\\';
    if (length <= 0 || !KeepsItsMeaning(name + 7))
        return 0;
    rename.info.ReplaceIfExists = FALSE;
    rename.info.RootDirectory = 0;
    rename.info.FileNameLength = (DWORD)((4 + (size_t)length - 1) * sizeof(WCHAR));
    return SetFileInformationByHandle(file, FileRenameInfo, &rename, sizeof rename) != 0;
}

int PlatformKeepEntryFile(FILE *stream, uint32_t dosDateTime, uint32_t attributes)
{
    if (!stream || stream != entryStream) {
        errno = EBADF;
        return 0;
    }
    int ok = fflush(stream) == 0;
    HANDLE file = (HANDLE)_get_osfhandle(_fileno(stream));
    if (dosDateTime && file != INVALID_HANDLE_VALUE)
        SetEntryTime(file, dosDateTime);
    char side[PLATFORM_PATH_SIZE];
    /* a file whose temporary name is made from its own waits in the queue,
       its data on the disk first */
    int waits = syncQueue && SideName(finalPath, ".tmp", side) && !strcmp(side, temporaryPath);
    if (waits)
        ok = ok && FlushFileBuffers(file);
    /* most files are new: only a rename that meets one looks at what is there */
    int named = ok && !waits && file != INVALID_HANDLE_VALUE && NameOpenFile(file, finalPath);
    ok = fclose(stream) == 0 && ok;
    entryStream = 0;
    int reason = errno;
    int replacing = 0;
    const char *written = named ? finalPath : temporaryPath;
    /* a new file is an ordinary one already: only what makes it more is
       set (each change of attributes costs a request of its own) */
    if (ok && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        SetFileAttributesA(written, attributes);
    if (ok && waits && (queued < QUEUE_MOST || PlaceQueue(0))) {
        DWORD there = GetFileAttributesA(finalPath);
        if (there == INVALID_FILE_ATTRIBUTES || !(there & FILE_ATTRIBUTE_DIRECTORY)) {
            strcpy(queue[queued++], finalPath);
            temporaryPath[0] = 0;
            return 1 + (there != INVALID_FILE_ATTRIBUTES);
        }
    }
    if (ok && !named && !MoveIntoPlace(temporaryPath, finalPath, &replacing)) {
        ok = 0;
        reason = EACCES;
    }
    if (!ok) {
        SetFileAttributesA(written, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(written);
    }
    temporaryPath[0] = 0;
    errno = reason;
    return ok ? 1 + replacing : 0;
}

int PlatformCanWriteIn(const char *path)
{
    char folder[PLATFORM_PATH_SIZE];
    size_t length = strlen(path);
    if (length >= sizeof folder - 24)
        return 0;
    memcpy(folder, length ? path : ".", length ? length + 1 : 2);
    length = strlen(folder);
    for (;;) {
        while (length > 3 && (folder[length - 1] == '\\' || folder[length - 1] == '/'))
            folder[--length] = 0;
        DWORD attributes = GetFileAttributesA(folder);
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return 0;
            break;
        }
        char *cut = folder + length;
        while (cut > folder && cut[-1] != '\\' && cut[-1] != '/' && cut[-1] != ':')
            cut--;
        if (cut == folder) {
            memcpy(folder, ".", 2);
            break;
        }
        *cut = 0;
        length = strlen(folder);
    }
    length = strlen(folder);
    if (folder[length - 1] != '\\' && folder[length - 1] != ':')
        folder[length++] = '\\';
    wsprintfA(folder + length, "~qelprobe%lu.tmp", (unsigned long)GetCurrentProcessId());
    HANDLE probe = CreateFileA(folder, GENERIC_WRITE, 0, 0, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, 0);
    if (probe == INVALID_HANDLE_VALUE)
        return 0;
    CloseHandle(probe);
    return 1;
}

/* 0 when no folder of path below its first rootLength characters is a
   reparse point; -1 with errno (ENOENT for one that is missing, ELOOP). */
static int CheckExistingPath(const char *path, int rootLength)
{
    char prefix[PLATFORM_PATH_SIZE];
    size_t length = strlen(path);
    if (length >= sizeof prefix || (size_t)rootLength > length) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(prefix, path, length + 1);
    for (size_t i = (size_t)rootLength; i < length; i++) {
        if (prefix[i] != '\\')
            continue;
        prefix[i] = 0;
        DWORD attributes = GetFileAttributesA(prefix);
        prefix[i] = '\\';
        errno = attributes == INVALID_FILE_ATTRIBUTES ? ENOENT : ELOOP;
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return -1;
    }
    return 0;
}

int PlatformUndoEntry(const char *path, int rootLength, int how)
{
    char side[PLATFORM_PATH_SIZE];
    if (CheckExistingPath(path, rootLength) != 0)
        return errno == ENOENT ? 0 : -1;
    int ok = 1;
    if (how == UNDO_FOLDER) {
        ok = RemoveDirectoryA(path) || GetLastError() == ERROR_FILE_NOT_FOUND;
    } else {
        if (SideName(path, ".tmp", side))
            DeleteAnyFile(side);
        int backedUp = SideName(path, ".old", side) && GetFileAttributesA(side) != INVALID_FILE_ATTRIBUTES;
        if (how == UNDO_RESTORE && backedUp)
            ok = DeleteAnyFile(path) && MoveFileA(side, path);
        if (how != UNDO_RESTORE && backedUp)
            DeleteAnyFile(side);
        if (how == UNDO_REMOVE)
            ok = DeleteAnyFile(path);
    }
    errno = EACCES;
    return ok ? 0 : -1;
}

int PlatformSyncStream(FILE *stream)
{
    return fflush(stream) == 0 && FlushFileBuffers((HANDLE)_get_osfhandle(_fileno(stream)));
}
