/* Finding the program a command line names: PATH search and the ".exe" rule. */
#include "platform/linux/command_line.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/host_path.h"

/* Non-zero when path names a file (not a folder) that may be executed. */
static int IsProgram(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && !S_ISDIR(info.st_mode) && access(path, X_OK) == 0;
}

/* Non-zero when path names a file that exists (a folder is no program). */
static int Exists(const char *path)
{
    struct stat info;
    if (stat(path, &info) != 0)
        return 0;
    if (S_ISDIR(info.st_mode)) {
        errno = ENOENT;
        return 0;
    }
    return 1;
}

/* Length of name without a trailing ".exe" (any case), or 0 when it has none. */
static size_t WithoutExe(const char *name)
{
    size_t length = strlen(name);
    const char *base = strrchr(name, '/');
    base = base ? base + 1 : name;
    if (length < 5 || (size_t)(name + length - base) < 5 || strcasecmp(name + length - 4, ".exe") != 0)
        return 0;
    return length - 4;
}

/* Takes name (cut to length characters) as it stands when such a file exists. */
static int TakeAsIs(const char *name, size_t length, char *out, size_t size)
{
    if (length + 1 > size) {
        errno = ENAMETOOLONG;
        return 0;
    }
    memcpy(out, name, length);
    out[length] = 0;
    return Exists(out);
}

/* Looks for name (cut to length characters) in the folders of PATH. */
static int SearchPath(const char *name, size_t length, char *out, size_t size)
{
    const char *path = getenv("PATH");
    if (!path)
        path = "/usr/local/bin:/usr/bin:/bin";
    while (1) {
        const char *end = strchr(path, ':');
        size_t folder = end ? (size_t)(end - path) : strlen(path);
        if (folder == 0) {
            if (length + 1 <= size) {
                memcpy(out, name, length);
                out[length] = 0;
                if (IsProgram(out))
                    return 1;
            }
        } else if (folder + 1 + length + 1 <= size) {
            memcpy(out, path, folder);
            out[folder] = '/';
            memcpy(out + folder + 1, name, length);
            out[folder + 1 + length] = 0;
            if (IsProgram(out))
                return 1;
        }
        if (!end)
            return 0;
        path = end + 1;
    }
}

int FindProgram(const char *name, char *out, size_t size)
{
    size_t length = strlen(name);
    size_t stripped = WithoutExe(name);
    if (length == 0) {
        errno = ENOENT;
        return 0;
    }
    if (strchr(name, '/')) {
        if (TakeAsIs(name, length, out, size) || (stripped && TakeAsIs(name, stripped, out, size)))
            return 1;
        if (errno != ENAMETOOLONG)
            errno = ENOENT;
        return 0;
    }
    if (SearchPath(name, length, out, size) || (stripped && SearchPath(name, stripped, out, size)))
        return 1;
    errno = ENOENT;
    return 0;
}

size_t FindLeadingProgram(const char *line, char *out, size_t size)
{
    char part[HOST_PATH_SIZE];
    char host[HOST_PATH_SIZE];
    size_t length = 0;
    if (line[0] == '"')
        return 0;
    while (1) {
        while (line[length] && line[length] != ' ' && line[length] != '\t')
            length++;
        if (length == 0 || length >= sizeof part)
            return 0;
        memcpy(part, line, length);
        part[length] = 0;
        if (ToHostPath(part, host, sizeof host) && FindProgram(host, out, size) && access(out, X_OK) == 0)
            return length;
        if (!line[length])
            return 0;
        length++;
    }
}
