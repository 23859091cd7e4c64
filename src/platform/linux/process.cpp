/*
 * Started programs: CreateProcessA with the platform's command-line rules,
 * waiting, exit codes and handles. A fixed table holds the children; their
 * handles point into it. Children are reaped as soon as they are seen to have
 * ended (their exit code is kept), so none lingers as a zombie.
 */
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/codepages.h"
#include "platform/linux/interrupt_hooks.h"
#include "platform/linux/command_line.h"
#include "platform/linux/host_path.h"
#include "platform/linux/last_error.h"
#include "platform/linux/window_system.h"

enum { MAX_CHILDREN = 64 };

struct ChildRecord {
    int used;
    pid_t pid;
    int ended;          /* reaped; exitCode holds its code */
    DWORD exitCode;
    int processOpen;    /* the process handle is not closed yet */
    int threadOpen;     /* the thread handle is not closed yet */
};

static ChildRecord children[MAX_CHILDREN];
static FILE *programOutput; /* the run's log, for programs started under a dialog */
static char processTags[MAX_CHILDREN]; /* the process handles point here */
static char threadTags[MAX_CHILDREN];  /* the thread handles point here */

/* The exit code of a wait status: the code itself, or 128 plus the signal
   that ended the child, as shells report it. */
static DWORD ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return (DWORD)WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128u + (DWORD)WTERMSIG(status);
    return 0;
}

/* Checks (blocking when asked) whether a child has ended and reaps it.
   Returns non-zero when it has ended. */
static int ReapChild(ChildRecord *child, int block)
{
    int status = 0;
    pid_t done;
    if (child->ended)
        return 1;
    for (;;) {
        done = waitpid(child->pid, &status, block ? 0 : WNOHANG);
        if (done >= 0 || errno != EINTR)
            break;
        PlatformCheckInterrupt();
    }
    if (done == 0)
        return 0;
    /* ECHILD: someone else reaped it (SIGCHLD ignored); it has ended all the same. */
    child->ended = 1;
    child->exitCode = done > 0 ? ExitCodeOf(status) : 0;
    return 1;
}

/* Frees a record once it has ended and both handles are closed. */
static void ReleaseIfDone(ChildRecord *child)
{
    if (child->used && !child->processOpen && !child->threadOpen && child->ended)
        memset(child, 0, sizeof *child);
}

/* Reaps every child that has ended, freeing the records nobody holds. */
static void ReapChildren()
{
    for (int i = 0; i < MAX_CHILDREN; i++) {
        if (!children[i].used)
            continue;
        ReapChild(&children[i], 0);
        ReleaseIfDone(&children[i]);
    }
}

/* The record a handle points to, or null; *isThread tells which handle it is. */
static ChildRecord *ChildOfHandle(HANDLE handle, int *isThread)
{
    uintptr_t h = (uintptr_t)handle;
    uintptr_t processes = (uintptr_t)processTags;
    uintptr_t threads = (uintptr_t)threadTags;
    ChildRecord *child = 0;
    if (h >= processes && h < processes + MAX_CHILDREN) {
        child = &children[h - processes];
        *isThread = 0;
        if (!child->processOpen)
            child = 0;
    } else if (h >= threads && h < threads + MAX_CHILDREN) {
        child = &children[h - threads];
        *isThread = 1;
        if (!child->threadOpen)
            child = 0;
    }
    if (!child || !child->used) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return child;
}

/* A free record, or null when the table is full. */
static ChildRecord *FreeChild()
{
    ReapChildren();
    for (int i = 0; i < MAX_CHILDREN; i++)
        if (!children[i].used)
            return &children[i];
    return 0;
}

/* The program's file-system path for a module-path program item. Returns 0
   with the last error set when there is none. */
static int ProgramPath(const char *program, char *out, size_t size)
{
    char host[HOST_PATH_SIZE];
    if (!ToHostPath(program, host, sizeof host)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    if (!FindProgram(host, out, size)) {
        SetLastErrorFromErrno(errno);
        return 0;
    }
    return 1;
}

/* Converts count items for the program (see ArgumentToHost) into buffer,
   replacing the pointers in items. Returns 0 when they do not fit. */
static int ItemsToHost(char **items, int count, char *buffer, size_t size)
{
    for (int i = 0; i < count; i++) {
        int length = i == 0 ? CopyArgument(items[i], buffer, size) : ArgumentToHost(items[i], buffer, size);
        if (length < 0)
            return 0;
        items[i] = buffer;
        buffer += length + 1;
        size -= (size_t)length + 1;
    }
    return 1;
}

/* In the child: lets only the standard streams pass to the program, as a
   program started without inherited handles gets nothing else. */
static void KeepOnlyStandardStreams()
{
    /* the system call, not the C library's wrapper, which is newer than the
       oldest library the module runs on; kernels before 5.11 lack the call or
       its flag, and then each descriptor is marked on its own */
    if (syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC) == 0)
        return;
    long last = sysconf(_SC_OPEN_MAX);
    if (last < 0 || last > 65536)
        last = 65536;
    for (int fd = 3; fd < last; fd++)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
}

void PlatformSetProgramOutput(FILE *log)
{
    programOutput = log;
}

/* In the child, while a dialog is on the terminal: input from nowhere
   (the lowest free descriptor, 0, once it is closed), output and errors
   to the log or nowhere (each a copy at the lowest free number). */
static void KeepOffTheTerminal(int output)
{
    close(0);
    if (open("/dev/null", O_RDWR) != 0)
        return;
    for (int fd = 1; fd <= 2; fd++) {
        close(fd);
        fcntl(output >= 0 ? output : 0, F_DUPFD, fd);
    }
}

/* -1 when the child may have the terminal; else where its output goes (the
   log's descriptor, or -2 for nowhere). With no dialog open the terminal
   is given back first, as for any program that ends the installer's
   session on it; the next dialog takes it again. */
static int ChildOutput()
{
    if (!QelTerminalHeld())
        return -1;
    if (qelModalDepth == 0) {
        QelTerminalGiveBack();
        return -1;
    }
    if (!programOutput)
        return -2;
    fflush(programOutput);
    return fileno(programOutput);
}

/* Forks and executes the program with the arguments in folder (null:
   the current one); the child tells the parent through a close-on-exec pipe
   why exec failed. Returns the child's pid, or -1 with errno set. */
static pid_t StartChild(const char *path, char **argv, const char *folder, int inherit)
{
    int output = ChildOutput();
    int report[2];
    int error = 0;
    ssize_t got;
    pid_t pid;
    if (pipe2(report, O_CLOEXEC) != 0)
        return -1;
    pid = fork();
    if (pid < 0) {
        error = errno;
        close(report[0]);
        close(report[1]);
        errno = error;
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        if (output != -1)
            KeepOffTheTerminal(output);
        if (!inherit)
            KeepOnlyStandardStreams();
        if (!folder || chdir(folder) == 0)
            execv(path, argv);
        error = errno;
        if (write(report[1], &error, sizeof error) < 0)
            _exit(127);
        _exit(127);
    }
    close(report[1]);
    do
        got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == (ssize_t)sizeof error) {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        errno = error;
        return -1;
    }
    return pid;
}

/* A program found relative to the current folder stays that one when the
   child starts in another: the path is made absolute. Returns 0 (last
   error set) when it does not fit. */
static int AbsoluteIfMoving(char *path, size_t size, int moving)
{
    char folder[HOST_PATH_SIZE];
    size_t length;
    if (!moving || path[0] == '/')
        return 1;
    if (!getcwd(folder, sizeof folder) || (length = strlen(folder)) + 1 + strlen(path) + 1 > size) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    memmove(path + length + 1, path, strlen(path) + 1);
    memcpy(path, folder, length);
    path[length] = '/';
    return 1;
}

/* Splits the command line, finds the program and starts it. Returns the pid,
   or -1 with the last error set. */
static pid_t LaunchCommandLine(LPCSTR application, LPCSTR line, LPCSTR currentDirectory, BOOL inherit)
{
    size_t length = strlen(line);
    if (application && strlen(application) > length)
        length = strlen(application); /* it may stand in for an empty command line */
    size_t splitSize = length + 2;
    size_t itemCount = length + 2;
    size_t utf8Size = 3 * length + itemCount;
    char **items = (char **)malloc(itemCount * sizeof(char *) + splitSize + utf8Size);
    char *split = (char *)(items + itemCount);
    char *utf8 = split + splitSize;
    char path[HOST_PATH_SIZE];
    char folder[HOST_PATH_SIZE];
    int count;
    size_t leading;
    pid_t pid = -1;
    if (!items) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    while (*line == ' ' || *line == '\t')
        line++;
    leading = application ? 0 : FindLeadingProgram(line, path, sizeof path);
    if (leading) {
        /* An unquoted program path with blanks: the item is the leading part found. */
        memcpy(split, line, leading);
        split[leading] = 0;
        items[0] = split;
        count = SplitArguments(line + leading, split + leading + 1, splitSize - leading - 1, items + 1,
                               (int)itemCount - 2);
        count = count < 0 ? -1 : count + 1;
    } else {
        count = SplitCommandLine(line, split, splitSize, items, (int)itemCount - 1);
    }
    if (count <= 0 && !application) {
        SetLastError(ERROR_FILE_NOT_FOUND);
    } else if (currentDirectory && !ToHostPath(currentDirectory, folder, sizeof folder)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
    } else if ((leading || ProgramPath(application ? application : items[0], path, sizeof path)) &&
               AbsoluteIfMoving(path, sizeof path, currentDirectory != 0)) {
        if (count <= 0) {
            items[0] = (char *)application;
            count = 1;
        }
        items[count] = 0;
        if (!ItemsToHost(items, count, utf8, utf8Size)) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        } else {
            pid = StartChild(path, items, currentDirectory ? folder : 0, inherit);
            if (pid < 0)
                SetLastErrorFromErrno(errno);
        }
    }
    free(items);
    return pid;
}

/* Starts the program of the command line (or application, when given) and
   fills processInformation. FALSE, with the last error set, when it cannot
   be started. No environment block of its own is supported. */
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation)
{
    (void)processAttributes;
    (void)threadAttributes;
    (void)creationFlags;
    (void)startupInfo;
    ChildRecord *child;
    pid_t pid;
    if ((!application && !commandLine) || environment || !processInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    child = FreeChild();
    if (!child) {
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return FALSE;
    }
    pid = LaunchCommandLine(application, commandLine ? commandLine : application, currentDirectory, inheritHandles);
    if (pid < 0)
        return FALSE;
    child->used = 1;
    child->pid = pid;
    child->processOpen = 1;
    child->threadOpen = 1;
    processInformation->hProcess = &processTags[child - children];
    processInformation->hThread = &threadTags[child - children];
    processInformation->dwProcessId = (DWORD)pid;
    processInformation->dwThreadId = (DWORD)pid;
    return TRUE;
}

/* Milliseconds of a monotonic clock. */
static uint64_t NowMilliseconds()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000u + (uint64_t)now.tv_nsec / 1000000u;
}

/* Waits for a process (either of its handles) to end: WAIT_OBJECT_0 when it
   has, WAIT_TIMEOUT when the milliseconds ran out first, WAIT_FAILED for a
   handle that is not one of ours. */
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    int isThread;
    ChildRecord *child = ChildOfHandle(handle, &isThread);
    uint64_t deadline;
    if (!child)
        return WAIT_FAILED;
    if (milliseconds == INFINITE) {
        ReapChild(child, 1);
        return WAIT_OBJECT_0;
    }
    deadline = NowMilliseconds() + milliseconds;
    while (!ReapChild(child, 0)) {
        uint64_t now = NowMilliseconds();
        if (now >= deadline)
            return WAIT_TIMEOUT;
        uint64_t pause = deadline - now < 5 ? deadline - now : 5;
        struct timespec nap = {0, (long)pause * 1000000L};
        nanosleep(&nap, 0);
    }
    return WAIT_OBJECT_0;
}

/* The exit code of an ended process, or STILL_ACTIVE while it runs. */
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    int isThread;
    ChildRecord *child = ChildOfHandle(process, &isThread);
    if (!child || !exitCode) {
        if (child)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = ReapChild(child, 0) ? child->exitCode : STILL_ACTIVE;
    return TRUE;
}

/* Closes a process or thread handle; the record goes once both are closed
   and the child has been reaped. FALSE for a handle that is not open. */
BOOL CloseHandle(HANDLE handle)
{
    int isThread;
    ChildRecord *child = ChildOfHandle(handle, &isThread);
    if (!child)
        return FALSE;
    if (isThread)
        child->threadOpen = 0;
    else
        child->processOpen = 0;
    ReapChild(child, 0);
    ReleaseIfDone(child);
    return TRUE;
}
