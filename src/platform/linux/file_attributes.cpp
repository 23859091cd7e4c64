/* DOS attributes on a file system with permission bits: read-only is the
   absence of every write bit; the other attributes have no equivalent. A
   file whose content is a program gets execute bits where it is readable. */
#include "platform/platform.h"

#include <stdio.h>
#include <sys/stat.h>

#include "platform/linux/file_modes.h"
#include "platform/linux/host_path.h"

/* Non-zero when a file's first bytes show it is a program (an ELF binary
   or a script naming its interpreter): archives keep no execute bit, so an
   installed program would otherwise not run. */
static int LooksLikeProgram(const unsigned char *head, long got)
{
    return (got >= 2 && head[0] == '#' && head[1] == '!') ||
           (got == 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
}

mode_t QelAttributeMode(mode_t mode, uint32_t attributes, const unsigned char *head, long got)
{
    mode &= 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        mode &= (mode_t)~(S_IWUSR | S_IWGRP | S_IWOTH);
    } else if (!(mode & S_IWUSR)) {
        mode_t mask = umask(0);
        umask(mask);
        mode |= (S_IWUSR | S_IWGRP | S_IWOTH) & ~mask;
    }
    if (!(mode & (S_IXUSR | S_IXGRP | S_IXOTH)) && LooksLikeProgram(head, got))
        mode |= (mode & (S_IRUSR | S_IRGRP | S_IROTH)) >> 2;
    return mode;
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes)
{
    char host[HOST_PATH_SIZE];
    struct stat info;
    unsigned char head[4];
    long got = 0;
    if (!ToHostPath(path, host, sizeof host) || stat(host, &info) != 0)
        return FALSE;
    if (S_ISREG(info.st_mode)) {
        FILE *file = fopen(host, "rb");
        if (file) {
            got = (long)fread(head, 1, sizeof head, file);
            fclose(file);
        }
    }
    return chmod(host, QelAttributeMode(info.st_mode, attributes, head, got)) == 0;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    char host[HOST_PATH_SIZE];
    struct stat info;
    DWORD attributes = 0;
    if (!ToHostPath(path, host, sizeof host) || stat(host, &info) != 0)
        return 0xFFFFFFFFu;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (!(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}
