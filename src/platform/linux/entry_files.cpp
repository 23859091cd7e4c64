/*
 * Entry files: created under a temporary name in their folder, every folder
 * below the destination entered without following links, and renamed over
 * their real name only when whole. A link planted in the destination can
 * neither take a file elsewhere nor be written through, and a file that
 * fails its check never replaces the one that was there.
 */
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/common/ascii_case.h"
#include "platform/linux/codepages.h"
#include "platform/linux/file_modes.h"
#include "platform/linux/host_path.h"
#include "platform/linux/interrupt_hooks.h"
#include "platform/linux/signals.h"

enum { TEMPORARY_TRIES = 100, NAME_SIZE = 256, QUEUE_MOST = 128 };

/* The one entry file being written. */
static int folderFd = -1;
static FILE *entryStream;
static char temporaryName[NAME_SIZE];
static char finalName[HOST_PATH_SIZE];
/* The temporary file's whole path, for the interrupt handler. */
static char temporaryPath[HOST_PATH_SIZE];

/*
 * Names that differ only in letter case name one file, as on Windows.
 * What this run made or entered below a destination is kept as its folded
 * path, hashed into a bit: a name that no bit hints at is taken as it
 * stands without a search of its folder; one that a bit hints at and that
 * is not there is looked for in its folder letter case aside, and the one
 * found is taken (a later entry replaces an earlier of another case), its
 * spelling written into the caller's path.
 */
static uint8_t madeHere[1 << 15];
static uint32_t finalHash; /* of the entry file being written */

static const int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP};
static __sighandler_t previousHandlers[3];

/* An interrupt while an entry file is open removes it, then ends as the
   handler before would have; one the module defers is only noted. */
static void OnInterrupt(int signalNumber)
{
    if (qelNoteInterrupt) {
        qelNoteInterrupt(signalNumber);
        return;
    }
    if (temporaryPath[0])
        unlink(temporaryPath);
    for (int i = 0; i < 3; i++)
        if (interruptSignals[i] == signalNumber)
            signal(signalNumber, previousHandlers[i]);
    raise(signalNumber);
}

/* Any exit while an entry file is open (a dialog nobody can answer ends
   the run from inside the extraction) removes it too. */
static void RemoveLeftover(void)
{
    if (temporaryPath[0])
        unlink(temporaryPath);
}

/* Puts the handler in place unless it is there (a terminal handler set
   since is kept as the one to end with) or the signal is ignored. */
void QelGuardInterrupts(void)
{
    static int exitGuarded;
    if (!exitGuarded) {
        exitGuarded = 1;
        atexit(RemoveLeftover);
    }
    for (int i = 0; i < 3; i++) {
        __sighandler_t before = QelCatchSignal(interruptSignals[i], OnInterrupt);
        if (before != OnInterrupt)
            previousHandlers[i] = before;
    }
}

/* The hash of path's first length characters, letters folded (entry
   paths come with backslashes only). */
static uint32_t FoldedHash(const char *path, size_t length)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < length; i++)
        hash = (hash ^ (unsigned char)LowerAscii(path[i])) * 16777619u;
    return hash;
}

static int HintedAt(uint32_t hash)
{
    return madeHere[(hash >> 3) % sizeof madeHere] >> (hash & 7) & 1;
}

static void NoteMade(uint32_t hash)
{
    madeHere[(hash >> 3) % sizeof madeHere] |= (uint8_t)(1 << (hash & 7));
}

/* When the folder fd (the host path walked) holds nothing named host but
   a name that differs from it only in letter case, host becomes that name
   (of the same length). Returns 1 when it did. */
static int TakeCaseOnDisk(int fd, const char *walked, char *host)
{
    struct stat info;
    if (fstatat(fd, host, &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return 0;
    DIR *folder = opendir(walked);
    int found = 0;
    for (struct dirent *entry; folder && !found && (entry = readdir(folder)) != 0;)
        if ((found = CompareNoCase(entry->d_name, host) == 0))
            strcpy(host, entry->d_name);
    if (folder)
        closedir(folder);
    return found;
}

/* Appends text to the path buffer; 0 when it does not fit. */
static int AppendHost(char *path, const char *text)
{
    size_t used = strlen(path);
    size_t length = strlen(text);
    if (used + length + 1 > HOST_PATH_SIZE)
        return 0;
    memcpy(path + used, text, length + 1);
    return 1;
}

/* Opens the destination itself, creating it (and its parents) when missing
   and make is set. It is the user's choice, so links in it are followed. */
static int OpenRoot(const char *root, int make)
{
    int fd = open(root[0] ? root : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT || !make)
        return fd;
    char path[HOST_PATH_SIZE];
    memcpy(path, root, strlen(root) + 1);
    for (char *p = path + 1; *p; p++) {
        if (*p != '/')
            continue;
        *p = 0;
        mkdir(path, 0777);
        *p = '/';
    }
    mkdir(path, 0777);
    return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

/*
 * Enters the folder name below fd, creating it when missing and make is
 * set; closes fd. Returns the folder's descriptor, or -1 with errno: ELOOP
 * for a link, ENOTDIR for another file. *created tells whether it was
 * made here.
 */
static int EnterFolder(int fd, const char *name, int make, int *created)
{
    *created = 0;
    int next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && make && mkdirat(fd, name, 0777) == 0) {
        *created = 1;
        next = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
        int reason = errno;
        struct stat info;
        if (fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            reason = S_ISLNK(info.st_mode) ? ELOOP : ENOTDIR;
        close(fd);
        errno = reason;
        return -1;
    }
    close(fd);
    return next;
}

/*
 * Walks path below its first rootLength characters, entering each folder
 * (creating it when make is set, else a missing one fails with ENOENT),
 * the last component too when lastToo. Returns the descriptor of the last
 * folder entered and leaves the name after it (host form) in last and the
 * walked host path in walked; -1 with errno when it fails.
 */
static int WalkEntryPath(char *path, int rootLength, int lastToo, int make, char *last, char *walked, int *created)
{
    char module[HOST_PATH_SIZE];
    size_t length = strlen(path);
    if ((size_t)rootLength > length || length >= sizeof module) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(module, path, (size_t)rootLength);
    module[rootLength] = 0;
    if (!ToHostPath(module, walked, HOST_PATH_SIZE)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int fd = OpenRoot(walked, make);
    if (fd < 0)
        return -1;
    if (!walked[0])
        memcpy(walked, ".", 2);
    *created = 0;
    char *p = path + rootLength;
    for (;;) {
        while (*p == '\\' || *p == '/')
            p++;
        char *end = p;
        while (*end && *end != '\\' && *end != '/')
            end++;
        size_t n = (size_t)(end - p);
        memcpy(module, p, n);
        module[n] = 0;
        char host[HOST_PATH_SIZE];
        if (!ToHostPath(module, host, sizeof host)) {
            close(fd);
            errno = ENAMETOOLONG;
            return -1;
        }
        uint32_t hash = FoldedHash(path, (size_t)(end - path));
        /* only ASCII letters differ: the found name fits where this one was */
        /* an undo takes what is there in any case: it is what was written */
        if ((HintedAt(hash) || !make) && TakeCaseOnDisk(fd, walked, host) && ToModulePath(host, module, sizeof module) &&
            strlen(module) == n)
            memcpy(p, module, n);
        if (!AppendHost(walked, "/") || !AppendHost(walked, host)) {
            close(fd);
            errno = ENAMETOOLONG;
            return -1;
        }
        char *rest = end;
        while (*rest == '\\' || *rest == '/')
            rest++;
        if (!*rest && !lastToo) {
            memcpy(last, host, strlen(host) + 1);
            finalHash = hash;
            return fd;
        }
        fd = EnterFolder(fd, host, make, created);
        if (fd >= 0)
            NoteMade(hash);
        if (fd < 0 || !*rest) {
            last[0] = 0;
            return fd;
        }
        p = rest;
    }
}

int PlatformMakeEntryFolder(char *path, int rootLength, uint32_t attributes)
{
    char last[HOST_PATH_SIZE];
    char walked[HOST_PATH_SIZE];
    int created;
    int fd = WalkEntryPath(path, rootLength, 1, 1, last, walked, &created);
    if (fd < 0)
        return -1;
    struct stat info;
    if (created && fstat(fd, &info) == 0)
        fchmod(fd, QelAttributeMode(info.st_mode, attributes, 0, 0));
    close(fd);
    return 0;
}

/*
 * The files kept but not placed yet (while a sync routine is set): each
 * under its temporary name, its folder held open for the rename.
 */
struct QueuedFile {
    int folderFd;
    char name[NAME_SIZE];
};
static QueuedFile queue[QUEUE_MOST];
static int queued;
static int (*syncQueue)();
static int placeFailed; /* a placing failed: the run cannot end well */

/* ".qel-" name suffix: the temporary or backup name beside name; 0 when
   it would be too long for a name. */
static int SideName(const char *name, const char *suffix, char *out)
{
    return (size_t)snprintf(out, NAME_SIZE, ".qel-%s%s", name, suffix) < NAME_SIZE;
}

/* 1 when the queue holds a file of that name, letter case aside. */
static int QueueHolds(const char *name)
{
    for (int i = 0; i < queued; i++)
        if (CompareNoCase(queue[i].name, name) == 0)
            return 1;
    return 0;
}

/* Places the queued files (sync first: see platform.h), or removes them
   when drop is set or the sync fails. 1 when all are in place. */
static int PlaceQueue(int drop)
{
    char temporary[NAME_SIZE], backup[NAME_SIZE];
    int ok = !drop && !placeFailed && (!queued || syncQueue());
    for (int i = 0; i < queued; i++) {
        QueuedFile *file = &queue[i];
        struct stat info;
        SideName(file->name, ".tmp", temporary);
        SideName(file->name, ".old", backup);
        if (ok && fstatat(file->folderFd, backup, &info, AT_SYMLINK_NOFOLLOW) != 0)
            renameat(file->folderFd, file->name, file->folderFd, backup);
        if (ok && renameat(file->folderFd, temporary, file->folderFd, file->name) != 0 && errno != ENOENT)
            ok = 0;
        if (!ok)
            unlinkat(file->folderFd, temporary, 0);
        close(file->folderFd);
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

FILE *PlatformCreateEntryFile(char *path, int rootLength)
{
    int created;
    if (entryStream)
        PlatformDropEntryFile(entryStream);
    folderFd = WalkEntryPath(path, rootLength, 0, 1, finalName, temporaryPath, &created);
    /* an earlier entry of this name (letter case aside) is placed first,
       so that this one finds it and replaces it */
    if (folderFd >= 0 && queued && HintedAt(finalHash) && QueueHolds(finalName)) {
        close(folderFd);
        PlaceQueue(0);
        folderFd = WalkEntryPath(path, rootLength, 0, 1, finalName, temporaryPath, &created);
    }
    if (folderFd < 0)
        return 0;
    if (!finalName[0]) {
        close(folderFd);
        folderFd = -1;
        errno = EISDIR;
        return 0;
    }
    /* the folder's path, then the temporary name in it */
    char *slash = strrchr(temporaryPath, '/');
    slash[1] = 0;
    size_t folderLength = strlen(temporaryPath);
    QelGuardInterrupts();
    /* the name made from the entry's: one a killed run left is made anew,
       never written through */
    int named = SideName(finalName, ".tmp", temporaryName);
    if (named)
        unlinkat(folderFd, temporaryName, 0);
    for (int i = 0; i < TEMPORARY_TRIES; i++) {
        unsigned number = (unsigned)getpid() * 2654435761u + (unsigned)time(0) + (unsigned)i * 40503u;
        if (!named || i)
            snprintf(temporaryName, sizeof temporaryName, ".qel-%08x.tmp", number);
        temporaryPath[folderLength] = 0;
        if (!AppendHost(temporaryPath, temporaryName))
            break;
        int fd = openat(folderFd, temporaryName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            entryStream = fdopen(fd, "w+b");
            if (!entryStream) {
                close(fd);
                break;
            }
            setvbuf(entryStream, 0, _IONBF, 0);
            return entryStream;
        }
        if (errno != EEXIST)
            break;
    }
    int reason = errno;
    temporaryPath[0] = 0;
    close(folderFd);
    folderFd = -1;
    errno = reason;
    return 0;
}

/* Forgets the entry file once it is closed. */
static void EndEntryFile(void)
{
    temporaryPath[0] = 0;
    entryStream = 0;
    if (folderFd >= 0)
        close(folderFd);
    folderFd = -1;
}

void PlatformDropEntryFile(FILE *stream)
{
    if (!stream || stream != entryStream)
        return;
    fclose(stream);
    unlinkat(folderFd, temporaryName, 0);
    EndEntryFile();
}

/* A DOS date and time as local calendar time. */
static time_t DosToTime(uint32_t dosDateTime)
{
    struct tm t;
    memset(&t, 0, sizeof t);
    t.tm_year = (int)((dosDateTime >> 25) & 0x7F) + 80;
    t.tm_mon = (int)((dosDateTime >> 21) & 0x0F) - 1;
    t.tm_mday = (int)((dosDateTime >> 16) & 0x1F);
    t.tm_hour = (int)((dosDateTime >> 11) & 0x1F);
    t.tm_min = (int)((dosDateTime >> 5) & 0x3F);
    t.tm_sec = (int)(dosDateTime & 0x1F) * 2;
    t.tm_isdst = -1;
    return mktime(&t);
}

int PlatformKeepEntryFile(FILE *stream, uint32_t dosDateTime, uint32_t attributes)
{
    if (!stream || stream != entryStream) {
        errno = EBADF;
        return 0;
    }
    int fd = fileno(stream);
    int ok = fflush(stream) == 0;
    struct timespec times[2];
    times[0].tv_sec = time(0);
    times[0].tv_nsec = 0;
    times[1].tv_sec = dosDateTime ? DosToTime(dosDateTime) : times[0].tv_sec;
    times[1].tv_nsec = 0;
    unsigned char head[4];
    ssize_t got = pread(fd, head, sizeof head, 0);
    struct stat info;
    if (ok && fstat(fd, &info) == 0)
        fchmod(fd, QelAttributeMode(info.st_mode, attributes, head, (long)got));
    futimens(fd, times);
    ok = fclose(stream) == 0 && ok;
    struct stat before;
    int replacing = fstatat(folderFd, finalName, &before, AT_SYMLINK_NOFOLLOW) == 0;
    char named[NAME_SIZE];
    /* a file whose temporary name is made from its own waits in the queue */
    if (ok && syncQueue && SideName(finalName, ".tmp", named) && !strcmp(named, temporaryName) &&
        (!replacing || !S_ISDIR(before.st_mode)) && (queued < QUEUE_MOST || PlaceQueue(0))) {
        queue[queued].folderFd = folderFd;
        memcpy(queue[queued++].name, finalName, NAME_SIZE);
        folderFd = -1;
        NoteMade(finalHash);
        EndEntryFile();
        return 1 + replacing;
    }
    ok = ok && renameat(folderFd, temporaryName, folderFd, finalName) == 0;
    int reason = errno;
    if (ok)
        NoteMade(finalHash);
    if (!ok)
        unlinkat(folderFd, temporaryName, 0);
    EndEntryFile();
    errno = reason;
    return ok ? 1 + replacing : 0;
}

int PlatformCanWriteIn(const char *path)
{
    char host[HOST_PATH_SIZE];
    if (!ToHostPath(path[0] ? path : ".", host, sizeof host))
        return 0;
    size_t length = strlen(host);
    for (;;) {
        while (length > 1 && host[length - 1] == '/')
            host[--length] = 0;
        struct stat info;
        if (stat(host, &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return 0;
            break;
        }
        if (errno != ENOENT)
            return 0;
        char *slash = strrchr(host, '/');
        if (!slash) {
            memcpy(host, ".", 2);
            break;
        }
        if (slash == host)
            slash[1] = 0;
        else
            *slash = 0;
        length = strlen(host);
    }
    char probe[HOST_PATH_SIZE + 32];
    snprintf(probe, sizeof probe, "%s/.qel-probe-%u.tmp", host, (unsigned)getpid());
    int fd = open(probe, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return 0;
    close(fd);
    unlink(probe);
    return 1;
}

int PlatformUndoEntry(const char *path, int rootLength, int how)
{
    char copy[HOST_PATH_SIZE], last[HOST_PATH_SIZE], walked[HOST_PATH_SIZE], side[NAME_SIZE];
    int created;
    if (strlen(path) >= sizeof copy)
        return -1;
    strcpy(copy, path);
    int fd = WalkEntryPath(copy, rootLength, 0, 0, last, walked, &created);
    if (fd < 0)
        return errno == ENOENT ? 0 : -1;
    int failed = 0;
    if (how == UNDO_FOLDER) {
        failed = unlinkat(fd, last, AT_REMOVEDIR) != 0;
    } else {
        if (SideName(last, ".tmp", side))
            unlinkat(fd, side, 0);
        if (SideName(last, ".old", side))
            failed = how == UNDO_RESTORE ? renameat(fd, side, fd, last) != 0 : unlinkat(fd, side, 0) != 0;
        if (how != UNDO_RESTORE)
            failed = how == UNDO_REMOVE && unlinkat(fd, last, 0) != 0;
    }
    int reason = errno;
    close(fd);
    errno = reason;
    return failed && reason != ENOENT ? -1 : 0;
}

/* The whole file system the stream is on: the entry files written before
   it are on the disk too. */
int PlatformSyncStream(FILE *stream)
{
    return fflush(stream) == 0 && syncfs(fileno(stream)) == 0;
}
