#include "ui/menu_links.h"

#include <string.h>

#include "extract/paths.h"
#include "record/install_record.h"
#include "run/run_log.h"
#include "run/run_state.h"

static int linkMenu;                /* 0 not decided yet, 1 shortcut files, -1 the server */
static char menuFolder[PATH_SIZE];  /* the program menu's own folder */
static char groupFolder[PATH_SIZE]; /* the current group's, empty when it could not be made */

/* Characters no file name holds, and the one a folder name may hold too. */
static const char notInNames[] = "/:*?\"<>|";

int DecideMenuLinks()
{
    if (!linkMenu) {
        linkMenu = -1;
        /* the rights of the run decide whose menu it is */
        int everyone = PlatformProgramMenu(1, menuFolder) && PlatformCanWriteIn(menuFolder);
        if (PlatformMakeShortcut(0, 0, 0, 0, 0) > 0 && (everyone || PlatformProgramMenu(0, menuFolder)) &&
            strlen(menuFolder) < PATH_SIZE - 1) {
            linkMenu = 1;
            strcpy(groupFolder, menuFolder);
        }
    }
    return linkMenu > 0;
}

/* Appends name to path (holding used characters) as a file's name: the
   characters no name may hold become '_', and also a backslash unless
   folders is set. 0 when it would not fit. */
static int AppendName(char *path, size_t *used, const char *name, int folders)
{
    size_t length = strlen(name);
    if (*used + length + 1 >= PATH_SIZE)
        return 0;
    for (size_t i = 0; i < length; i++) {
        char c = name[i];
        path[*used + i] = strchr(notInNames, c) || (c == '\\' && !folders) ? '_' : c;
    }
    *used += length;
    path[*used] = 0;
    return 1;
}

int OpenMenuGroup(const char *name)
{
    char path[PATH_SIZE];
    size_t used = strlen(menuFolder);
    memcpy(path, menuFolder, used + 1);
    path[used++] = '\\';
    groupFolder[0] = 0;
    /* a name must not climb out of the menu */
    if (!name[0] || HasUnsafeComponent(name) || !AppendName(path, &used, name, 1) || used + 1 >= PATH_SIZE)
        return 0;
    path[used++] = '\\';
    path[used] = 0;
    /* each folder below the menu's own, the group's last */
    for (size_t i = strlen(menuFolder) + 1; i < used; i++) {
        if (path[i] != '\\' || path[i - 1] == '\\')
            continue;
        path[i] = 0;
        if (PlatformMakeFolder(path) == 0) {
            LogLine("program menu folder made", path);
            RecordMenu(path);
        }
        else if (errno != EEXIST)
            return 0;
        path[i] = '\\';
    }
    strcpy(groupFolder, path);
    return 1;
}

const char *SplitCommandLine(const char *commandLine, char *out)
{
    const char *end;
    const char *rest;
    if (commandLine[0] == '"') {
        commandLine++;
        end = strchr(commandLine, '"');
        if (!end)
            end = commandLine + strlen(commandLine);
        rest = *end ? end + 1 : end;
    } else {
        end = rest = commandLine + strlen(commandLine);
        for (const char *blank = strchr(commandLine, ' '); blank; blank = strchr(blank + 1, ' ')) {
            size_t length = (size_t)(blank - commandLine);
            if (length >= PATH_SIZE)
                break;
            memcpy(out, commandLine, length);
            out[length] = 0;
            if (PlatformPathExists(out)) {
                end = rest = blank;
                break;
            }
        }
    }
    size_t length = (size_t)(end - commandLine);
    if (length >= PATH_SIZE)
        length = PATH_SIZE - 1;
    memcpy(out, commandLine, length);
    out[length] = 0;
    while (*rest == ' ')
        rest++;
    return rest;
}

/* The name of a program without its folder and extension. */
static void ProgramTitle(const char *program, char *title)
{
    const char *name = strrchr(program, '\\');
    strcpy(title, name ? name + 1 : program);
    char *dot = strrchr(title, '.');
    if (dot && dot != title)
        *dot = 0;
}

int MakeMenuLink(const char *commandLine, const char *title, const char *iconFile)
{
    char program[PATH_SIZE], folder[PATH_SIZE], link[PATH_SIZE], name[PATH_SIZE];
    if (!groupFolder[0])
        return 0;
    const char *arguments = SplitCommandLine(commandLine, program);
    if (!title[0]) {
        ProgramTitle(program, name);
        title = name;
    }
    strcpy(folder, program);
    char *slash = strrchr(folder, '\\');
    *(slash ? slash : folder) = 0;
    size_t used = strlen(groupFolder);
    memcpy(link, groupFolder, used + 1);
    if (!title[0] || !AppendName(link, &used, title, 0) || !AppendName(link, &used, ".lnk", 0))
        return 0;
    if (PlatformMakeShortcut(link, program, arguments, folder, iconFile) <= 0)
        return 0;
    LogLine("shortcut made", link);
    RecordLink(link);
    return 1;
}
