/*
 * Each C library routine the module calls costs it a dynamic symbol, the
 * symbol's name, a relocation and an address slot (some 65 bytes; on arm64
 * a call stub as well). The routines here, which the module calls a few
 * times each, are made of others it imports anyway, and do what the
 * library's do on Linux: the calls at a folder (openat, unlinkat, ...)
 * with the current folder, ppoll for poll and the sleep, sigaction for
 * signal, the system's own calls through syscall, and the string routines
 * as loops (the module's texts are short).
 *
 * A program's own definition of a routine comes before the library's; kept
 * hidden, it serves the program's calls only and the library keeps its
 * own (an exported one would be offered to the library too). Only the
 * module links this file, so tests and tools use the library as it is; not
 * under the sanitizers either, which watch the library's routines.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/common/ascii_case.h"

#pragma GCC visibility push(hidden)
extern "C" {

int open(const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    int mode = flags & (O_CREAT | O_TMPFILE) ? va_arg(rest, int) : 0;
    va_end(rest);
    return openat(AT_FDCWD, path, flags, mode);
}

int stat(const char *path, struct stat *info) noexcept
{
    return fstatat(AT_FDCWD, path, info, 0);
}

int fstat(int fd, struct stat *info) noexcept
{
    return fstatat(fd, "", info, AT_EMPTY_PATH);
}

int mkdir(const char *path, mode_t mode) noexcept
{
    return mkdirat(AT_FDCWD, path, mode);
}

int rename(const char *from, const char *to) noexcept
{
    return renameat(AT_FDCWD, from, AT_FDCWD, to);
}

int unlink(const char *path) noexcept
{
    return unlinkat(AT_FDCWD, path, 0);
}

int rmdir(const char *path) noexcept
{
    return unlinkat(AT_FDCWD, path, AT_REMOVEDIR);
}

int isatty(int fd) noexcept
{
    struct termios modes;
    return tcgetattr(fd, &modes) == 0;
}

int poll(struct pollfd *fds, nfds_t count, int milliseconds)
{
    struct timespec wait = {milliseconds / 1000, milliseconds % 1000 * 1000000L};
    return ppoll(fds, count, milliseconds < 0 ? 0 : &wait, 0);
}

int usleep(useconds_t microseconds)
{
    struct timespec wait = {(time_t)(microseconds / 1000000), (long)(microseconds % 1000000) * 1000L};
    return ppoll(0, 0, &wait, 0) < 0 ? -1 : 0;
}

time_t time(time_t *out) noexcept
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (out)
        *out = now.tv_sec;
    return now.tv_sec;
}

/* The library's signal: the handler stays, system calls it interrupts go on. */
__sighandler_t signal(int number, __sighandler_t handler) noexcept
{
    struct sigaction wanted = {}, before;
    wanted.sa_handler = handler;
    wanted.sa_flags = SA_RESTART;
    return sigaction(number, &wanted, &before) == 0 ? before.sa_handler : SIG_ERR;
}

int sigemptyset(sigset_t *set) noexcept
{
    memset(set, 0, sizeof *set);
    return 0;
}

int sigaddset(sigset_t *set, int number) noexcept
{
    enum { WORD_BITS = 8 * sizeof set->__val[0] };
    if (number <= 0 || number >= NSIG) {
        errno = EINVAL;
        return -1;
    }
    set->__val[(number - 1) / WORD_BITS] |= 1UL << ((number - 1) % WORD_BITS);
    return 0;
}

int atoi(const char *text) noexcept
{
    return (int)strtol(text, 0, 10);
}

long atol(const char *text) noexcept
{
    return strtol(text, 0, 10);
}

/* The module never sets a locale: only the ASCII letters fold. */
int strcasecmp(const char *a, const char *b) noexcept
{
    return CompareNoCase(a, b);
}

int strncasecmp(const char *a, const char *b, size_t n) noexcept
{
    return ComparePrefixNoCase(a, b, n < 0x7FFFFFFF ? (int)n : 0x7FFFFFFF);
}

size_t strnlen(const char *text, size_t most) noexcept
{
    const char *end = (const char *)memchr(text, 0, most);
    return end ? (size_t)(end - text) : most;
}
/* System calls that the library only passes on. */
int openat(int folder, const char *path, int flags, ...)
{
    va_list rest;
    va_start(rest, flags);
    int mode = flags & (O_CREAT | O_TMPFILE) ? va_arg(rest, int) : 0;
    va_end(rest);
    return (int)syscall(SYS_openat, folder, path, flags, mode);
}

int mkdirat(int folder, const char *path, mode_t mode) noexcept
{
    return (int)syscall(SYS_mkdirat, folder, path, mode);
}

int unlinkat(int folder, const char *path, int flags) noexcept
{
    return (int)syscall(SYS_unlinkat, folder, path, flags);
}

ssize_t read(int fd, void *data, size_t size)
{
    return (ssize_t)syscall(SYS_read, fd, data, size);
}

ssize_t write(int fd, const void *data, size_t size)
{
    return (ssize_t)syscall(SYS_write, fd, data, size);
}

ssize_t pread(int fd, void *data, size_t size, off_t at)
{
    return (ssize_t)syscall(SYS_pread64, fd, data, size, at);
}

int close(int fd)
{
    return (int)syscall(SYS_close, fd);
}

int fchmod(int fd, mode_t mode) noexcept
{
    return (int)syscall(SYS_fchmod, fd, mode);
}

int futimens(int fd, const struct timespec times[2]) noexcept
{
    return (int)syscall(SYS_utimensat, fd, 0, times, 0);
}

void _exit(int status)
{
    for (;;)
        syscall(SYS_exit_group, status);
}

int access(const char *path, int mode) noexcept
{
    return (int)syscall(SYS_faccessat, AT_FDCWD, path, mode);
}

int chmod(const char *path, mode_t mode) noexcept
{
    return (int)syscall(SYS_fchmodat, AT_FDCWD, path, mode);
}

int fsync(int fd)
{
    return (int)syscall(SYS_fsync, fd);
}

int flock(int fd, int operation) noexcept
{
    return (int)syscall(SYS_flock, fd, operation);
}

pid_t getpid(void) noexcept
{
    return (pid_t)syscall(SYS_getpid);
}

mode_t umask(mode_t mask) noexcept
{
    return (mode_t)syscall(SYS_umask, mask);
}

ssize_t readlink(const char *path, char *out, size_t size) noexcept
{
    return (ssize_t)syscall(SYS_readlinkat, AT_FDCWD, path, out, size);
}

int pipe2(int fds[2], int flags) noexcept
{
    return (int)syscall(SYS_pipe2, fds, flags);
}

pid_t waitpid(pid_t pid, int *status, int options)
{
    return (pid_t)syscall(SYS_wait4, pid, status, options, 0);
}

/* The module asks only requests that take one integer or pointer. */
int fcntl(int fd, int command, ...)
{
    va_list rest;
    va_start(rest, command);
    long argument = va_arg(rest, long);
    va_end(rest);
    return (int)syscall(SYS_fcntl, fd, command, argument);
}

int ioctl(int fd, unsigned long request, ...) noexcept
{
    va_list rest;
    va_start(rest, request);
    void *argument = va_arg(rest, void *);
    va_end(rest);
    return (int)syscall(SYS_ioctl, fd, request, argument);
}

/* Into the caller's buffer, which the module always gives; a folder out
   of the process's reach (the kernel gives no path from the root) is an
   error, as in the library. */
char *getcwd(char *out, size_t size) noexcept
{
    if (syscall(SYS_getcwd, out, size) < 0)
        return 0;
    if (out[0] != '/') {
        errno = ENOENT;
        return 0;
    }
    return out;
}

int renameat(int fromFolder, const char *from, int toFolder, const char *to) noexcept
{
    return (int)syscall(SYS_renameat2, fromFolder, from, toFolder, to, 0);
}

int nanosleep(const struct timespec *wait, struct timespec *left)
{
    return (int)syscall(SYS_nanosleep, wait, left);
}

int syncfs(int fd) noexcept
{
    return (int)syscall(SYS_syncfs, fd);
}

/* A stream's state as the library's own header lays it out; the module
   runs one thread, so no lock is taken. */
int feof(FILE *file) noexcept
{
    return (file->_flags & _IO_EOF_SEEN) != 0;
}

int ferror(FILE *file) noexcept
{
    return (file->_flags & _IO_ERR_SEEN) != 0;
}

void clearerr(FILE *file) noexcept
{
    file->_flags &= ~(_IO_EOF_SEEN | _IO_ERR_SEEN);
}

int fileno(FILE *file) noexcept
{
    return file->_fileno;
}

/* malloc and memset: the compiler would join them again into calloc. */
__attribute__((optimize("no-optimize-strlen"))) void *calloc(size_t count, size_t size) noexcept
{
    if (size && count > (size_t)-1 / size) {
        errno = ENOMEM;
        return 0;
    }
    void *block = malloc(count * size);
    if (block)
        memset(block, 0, count * size);
    return block;
}

int fputs(const char *text, FILE *file)
{
    size_t length = strlen(text);
    return fwrite(text, 1, length, file) == length ? 0 : EOF;
}

/* C++ declares the search routines once for texts that may change and once
   for texts that may not: ours take the library's names by their symbols. */
char *FindCharacter(const char *text, int c) noexcept __asm__("strchr");
char *FindCharacter(const char *text, int c) noexcept
{
    for (;; text++) {
        if (*text == (char)c)
            return (char *)text;
        if (!*text)
            return 0;
    }
}

char *FindLastCharacter(const char *text, int c) noexcept __asm__("strrchr");
char *FindLastCharacter(const char *text, int c) noexcept
{
    const char *last = 0;
    for (;; text++) {
        if (*text == (char)c)
            last = text;
        if (!*text)
            return (char *)last;
    }
}

char *FindOneOf(const char *text, const char *set) noexcept __asm__("strpbrk");
char *FindOneOf(const char *text, const char *set) noexcept
{
    text += strcspn(text, set);
    return *text ? (char *)text : 0;
}

char *FindText(const char *text, const char *part) noexcept __asm__("strstr");
char *FindText(const char *text, const char *part) noexcept
{
    for (;; text++) {
        size_t i = 0;
        while (part[i] && text[i] == part[i])
            i++;
        if (!part[i])
            return (char *)text;
        if (!*text)
            return 0;
    }
}

char *strcpy(char *to, const char *from) noexcept
{
    for (char *at = to; (*at++ = *from++) != 0;) {
    }
    return to;
}

int strcmp(const char *a, const char *b) noexcept
{
    while (*a && *a == *b)
        a++, b++;
    return (unsigned char)*a - (unsigned char)*b;
}

int strncmp(const char *a, const char *b, size_t n) noexcept
{
    for (; n; n--, a++, b++)
        if (*a != *b || !*a)
            return (unsigned char)*a - (unsigned char)*b;
    return 0;
}

size_t strcspn(const char *text, const char *set) noexcept
{
    size_t n = 0;
    while (text[n] && !strchr(set, text[n]))
        n++;
    return n;
}

char *strcat(char *to, const char *from) noexcept
{
    char *end = to + strlen(to);
    while ((*end++ = *from++) != 0) {
    }
    return to;
}

char *strncpy(char *to, const char *from, size_t size) noexcept
{
    size_t length = strnlen(from, size);
    memcpy(to, from, length);
    memset(to + length, 0, size - length);
    return to;
}
}
#pragma GCC visibility pop
