/* The configuration and data folders and the file operations the layer's own stores need. */
#include "platform/linux/user_folders.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Finds the user's base folders, creates folder chains and swaps whole files into place. Both
// folder getters go through XdgFolder, which fills the caller's buffer and lets AppendPath add the
// fallback; WriteFileAtomically has MakeFolders prepare the parent before it writes. Failure is a
// plain 0 throughout, and no state is kept between calls.
int AppendPath(char *path, size_t size, const char *text)
{
    size_t used = strlen(path);
    size_t extra = strlen(text);
    // The 1 counts the terminating zero: with a size of 10 and 6 characters used, 3 more fit and 4
    // do not.
    if (used + extra + 1 > size)
        return 0;
    memcpy(path + used, text, extra + 1);
    return 1;
}

/* Copies the value of an environment variable that is an absolute path
   and fits; 0 when it is none. */
static int AbsoluteSetting(const char *variable, char *out, size_t size)
{
    const char *value = getenv(variable);
    if (!value || value[0] != '/' || strlen(value) + 1 > size)
        return 0;
    strcpy(out, value);
    return 1;
}

/* The folder named by an environment variable when it is an absolute path;
   else, for one who may write the system's configuration (/etc, below
   QEL_SYSTEM_ROOT when set: root), the system's folder there; else HOME
   followed by fallback. Returns 0 when none can be had. */
static int XdgFolder(const char *variable, const char *system, const char *fallback, char *out, size_t size)
{
    if (AbsoluteSetting(variable, out, size))
        return 1;
    if (!AbsoluteSetting("QEL_SYSTEM_ROOT", out, size))
        out[0] = 0;
    size_t root = strlen(out);
    if (AppendPath(out, size, "/etc") && access(out, W_OK) == 0) {
        out[root] = 0;
        return AppendPath(out, size, system);
    }
    return AbsoluteSetting("HOME", out, size) && AppendPath(out, size, fallback);
}

int ConfigFolder(char *out, size_t size)
{
    return XdgFolder("XDG_CONFIG_HOME", "/etc/xdg", "/.config", out, size);
}

int DataFolder(char *out, size_t size)
{
    return XdgFolder("XDG_DATA_HOME", "/usr/local/share", "/.local/share", out, size);
}

int MakeFolders(const char *path)
{
    char partial[1024];
    size_t length = strlen(path);
    if (length == 0 || length >= sizeof partial)
        return 0;
    memcpy(partial, path, length + 1);
    // Starting at 1 keeps a leading slash from becoming an empty name, and running to the
    // terminating zero includes the last folder: "/a/b" makes "/a", then "/a/b".
    for (size_t i = 1; i <= length; i++) {
        if (partial[i] != '/' && partial[i] != 0)
            continue;
        char saved = partial[i];
        partial[i] = 0;
        if (mkdir(partial, 0777) != 0 && errno != EEXIST)
            return 0;
        partial[i] = saved;
    }
    // mkdir also reports EEXIST for a plain file, so the result is checked to be a folder.
    struct stat info;
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

/* Writes all bytes to a descriptor, going on after short writes. Returns 0 on failure. */
static int WriteAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t done = write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        data += done;
        size -= (size_t)done;
    }
    return 1;
}

int WriteFileAtomically(const char *path, const char *data, size_t size)
{
    char folder[1024];
    char temporary[1100];
    const char *slash = strrchr(path, '/');
    size_t folderLength = slash ? (size_t)(slash - path) : 0;
    int fd;
    if (folderLength >= sizeof folder)
        return 0;
    memcpy(folder, path, folderLength);
    folder[folderLength] = 0;
    if (folderLength > 0 && !MakeFolders(folder))
        return 0;
    // The process number keeps two running programs from writing the same temporary file.
    if (snprintf(temporary, sizeof temporary, "%s.%ld.tmp", path, (long)getpid()) >= (int)sizeof temporary)
        return 0;
    fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return 0;
    // The data goes to disk before the rename, so that a crash does not leave the new name on an
    // incomplete file.
    if (!WriteAll(fd, data, size) || fsync(fd) != 0) {
        close(fd);
        unlink(temporary);
        return 0;
    }
    if (close(fd) != 0 || rename(temporary, path) != 0) {
        unlink(temporary);
        return 0;
    }
    return 1;
}
