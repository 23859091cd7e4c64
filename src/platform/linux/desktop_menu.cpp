/* Desktop-menu folders and launchers for the program-group server. */
#include "platform/linux/desktop_menu.h"
#include "platform/platform.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/codepages.h"
#include "platform/linux/command_line.h"
#include "platform/linux/host_path.h"
#include "platform/linux/user_folders.h"

enum { ID_MAX = 64, ENTRY_MAX = 16384, TEXT_MAX = 4096 };

/* A text being built in a fixed buffer; once it overflows it stays failed. */
struct Builder {
    char *data;
    size_t size;
    size_t length;
    int failed;
};

static void Put(Builder *b, const char *text)
{
    size_t length = strlen(text);
    if (b->failed || b->length + length + 1 > b->size) {
        b->failed = 1;
        return;
    }
    memcpy(b->data + b->length, text, length + 1);
    b->length += length;
}

static void PutChar(Builder *b, char c)
{
    char text[2] = {c, 0};
    Put(b, text);
}

/* The id part made from a name: ASCII letters (lower case) and digits, a
   character past Latin-1 as 'u' and its hexadecimal code (so that names in
   other scripts stay apart), every other run of characters one '-'; "item"
   when nothing is left. */
static void NameToId(const char *name, char *out)
{
    size_t used = 0;
    for (const char *p = name; *p && used < ID_MAX;) {
        uint32_t c = NextUtf8(&p);
        if (c >= 'A' && c <= 'Z')
            c += 32;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out[used++] = (char)c;
        } else if (c > 0xFF && c != 0xFFFD && used + 8 < ID_MAX) {
            out[used++] = 'u';
            for (int shift = 20; shift >= 0; shift -= 4)
                if (c >> shift || shift < 8)
                    out[used++] = "0123456789abcdef"[(c >> shift) & 15];
        } else if (used > 0 && out[used - 1] != '-') {
            out[used++] = '-';
        }
    }
    while (used > 0 && out[used - 1] == '-')
        used--;
    if (used == 0) {
        strcpy(out, "item");
        return;
    }
    out[used] = 0;
}

/* The id of a group's files: "qel-" and the group's id part. */
static void GroupId(const char *group, char *out)
{
    char part[ID_MAX + 1];
    NameToId(group, part);
    strcpy(out, "qel-");
    strcat(out, part);
}

/* Appends a UTF-8 text as a desktop-entry string value, with the escapes
   for backslash, control characters and a leading blank. */
static void PutEntryUtf8(Builder *b, const char *utf8)
{
    for (const char *p = utf8; *p; p++) {
        switch (*p) {
        case '\\': Put(b, "\\\\"); break;
        case '\n': Put(b, "\\n"); break;
        case '\t': Put(b, "\\t"); break;
        case '\r': Put(b, "\\r"); break;
        case ' ':
            Put(b, p == utf8 ? "\\s" : " ");
            break;
        default:
            if ((unsigned char)*p >= 0x20)
                PutChar(b, *p);
        }
    }
}

/* Appends a module text as a desktop-entry string value. */
static void PutEntryString(Builder *b, const char *text)
{
    PutEntryUtf8(b, text);
}

/* Appends an XML-escaped module text. */
static void PutXml(Builder *b, const char *text)
{
    for (const char *p = text; *p; p++) {
        switch (*p) {
        case '&': Put(b, "&amp;"); break;
        case '<': Put(b, "&lt;"); break;
        case '>': Put(b, "&gt;"); break;
        case '"': Put(b, "&quot;"); break;
        default: PutChar(b, *p);
        }
    }
}

/* Appends one UTF-8 argument of an Exec line: quoted when it holds a
   reserved character, with the inner escapes, then with the string escapes
   (a backslash doubled) and '%' doubled as the launcher's field codes ask. */
static void PutExecArgument(Builder *b, const char *argument)
{
    static const char reserved[] = " \t\n\"'\\><~|&;$*?#()`";
    int quote = argument[0] == 0 || strpbrk(argument, reserved) != 0;
    if (quote)
        PutChar(b, '"');
    for (const char *p = argument; *p; p++) {
        if (*p == '%') {
            Put(b, "%%");
        } else if (quote && (*p == '"' || *p == '`' || *p == '$')) {
            Put(b, "\\\\");
            PutChar(b, *p);
        } else if (*p == '\\') {
            Put(b, quote ? "\\\\\\\\" : "\\\\");
        } else if ((unsigned char)*p >= 0x20) {
            PutChar(b, *p);
        }
    }
    if (quote)
        PutChar(b, '"');
}

/* Appends "Exec=" with the program and arguments of a module command line.
   The program is translated and resolved as CreateProcessA does; when it
   cannot be found it is taken as its translated name. */
static void PutExec(Builder *b, const char *commandLine, char *program, size_t programSize)
{
    static char split[TEXT_MAX + 2];
    static char *items[TEXT_MAX / 2 + 2];
    char utf8[3 * TEXT_MAX + 1];
    char host[HOST_PATH_SIZE];
    size_t leading;
    int count;
    while (*commandLine == ' ' || *commandLine == '\t')
        commandLine++;
    if (strlen(commandLine) > TEXT_MAX) {
        b->failed = 1;
        return;
    }
    leading = FindLeadingProgram(commandLine, program, programSize);
    if (leading) {
        count = SplitArguments(commandLine + leading, split, sizeof split, items + 1, TEXT_MAX / 2);
        count = count < 0 ? -1 : count + 1;
    } else {
        count = SplitCommandLine(commandLine, split, sizeof split, items, TEXT_MAX / 2 + 1);
        if (count > 0 && !ToHostPath(items[0], host, sizeof host))
            count = -1;
        if (count > 0 && !FindProgram(host, program, programSize)) {
            /* Not there (yet): the launcher names it as written. */
            if (strlen(host) + 1 > programSize)
                count = -1;
            else
                strcpy(program, host);
        }
    }
    if (count <= 0) {
        b->failed = 1;
        return;
    }
    Put(b, "Exec=");
    PutExecArgument(b, program);
    for (int i = 1; i < count; i++) {
        if (ArgumentToHost(items[i], utf8, sizeof utf8) < 0) {
            b->failed = 1;
            return;
        }
        PutChar(b, ' ');
        PutExecArgument(b, utf8);
    }
    Put(b, "\n");
}

/* Builds a file path from a base folder routine and the parts after it. */
static int FolderFile(int (*base)(char *, size_t), const char *middle, const char *id, const char *suffix,
                      char *out, size_t size)
{
    return base(out, size) && AppendPath(out, size, middle) && AppendPath(out, size, id) &&
           AppendPath(out, size, suffix);
}

/* Writes a built text to a file atomically. */
static int WriteBuilt(const char *path, const Builder *b)
{
    return !b->failed && WriteFileAtomically(path, b->data, b->length);
}

int CreateMenuGroup(const char *group)
{
    static char text[ENTRY_MAX];
    char id[ID_MAX + 8];
    char path[HOST_PATH_SIZE];
    Builder b = {text, sizeof text, 0, 0};
    GroupId(group, id);
    Put(&b, "[Desktop Entry]\nType=Directory\nName=");
    PutEntryString(&b, group);
    Put(&b, "\n");
    if (!FolderFile(DataFolder, "/desktop-directories/", id, ".directory", path, sizeof path) ||
        !WriteBuilt(path, &b))
        return 0;
    b.length = 0;
    /* desktop menus read the merged file as plain XML: no document type is needed */
    Put(&b, "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>");
    PutXml(&b, group);
    Put(&b, "</Name>\n    <Directory>");
    Put(&b, id);
    Put(&b, ".directory</Directory>\n    <Include>\n      <Category>X-");
    Put(&b, id);
    Put(&b, "</Category>\n    </Include>\n  </Menu>\n</Menu>\n");
    return FolderFile(ConfigFolder, "/menus/applications-merged/", id, ".menu", path, sizeof path) &&
           WriteBuilt(path, &b);
}

int MenuItemPath(const char *group, const char *name, char *out, size_t size)
{
    char id[2 * ID_MAX + 8];
    char part[ID_MAX + 1];
    GroupId(group, id);
    NameToId(name, part);
    strcat(id, "-");
    strcat(id, part);
    return FolderFile(DataFolder, "/applications/", id, ".desktop", out, size);
}

/* The file name of a program path without folder and extension. */
static void ProgramTitle(const char *program, char *out, size_t size)
{
    const char *base = strrchr(program, '/');
    char *dot;
    base = base ? base + 1 : program;
    if (strlen(base) >= size)
        out[0] = 0;
    else
        strcpy(out, base);
    dot = strrchr(out, '.');
    if (dot && dot != out)
        *dot = 0;
}

int AddMenuItem(const char *group, const char *commandLine, const char *name, const char *icon, int terminal)
{
    static char text[ENTRY_MAX];
    char program[HOST_PATH_SIZE];
    char title[HOST_PATH_SIZE];
    char folder[HOST_PATH_SIZE];
    char path[HOST_PATH_SIZE];
    char id[ID_MAX + 8];
    Builder b = {text, sizeof text, 0, 0};
    Put(&b, "[Desktop Entry]\nType=Application\n");
    PutExec(&b, commandLine, program, sizeof program);
    if (b.failed)
        return 0;
    if (name[0] && strlen(name) < sizeof title)
        strcpy(title, name);
    else
        ProgramTitle(program, title, sizeof title);
    Put(&b, "Name=");
    PutEntryString(&b, title[0] ? title : "Program");
    Put(&b, "\n");
    if (icon[0]) {
        char hostIcon[HOST_PATH_SIZE];
        if (!ToHostPath(icon, hostIcon, sizeof hostIcon))
            return 0;
        Put(&b, "Icon=");
        PutEntryUtf8(&b, hostIcon);
        Put(&b, "\n");
    }
    if (program[0] == '/' && strrchr(program, '/') != program) {
        /* Started in its own folder, as the platform's program items are. */
        size_t length = (size_t)(strrchr(program, '/') - program);
        memcpy(folder, program, length);
        folder[length] = 0;
        Put(&b, "Path=");
        PutEntryUtf8(&b, folder);
        Put(&b, "\n");
    }
    if (terminal)
        Put(&b, "Terminal=true\n");
    GroupId(group, id);
    Put(&b, "Categories=X-");
    Put(&b, id);
    Put(&b, ";\n");
    return MenuItemPath(group, title, path, sizeof path) && WriteBuilt(path, &b);
}

int RemoveMenuItem(const char *group, const char *name)
{
    char path[HOST_PATH_SIZE];
    return MenuItemPath(group, name, path, sizeof path) && unlink(path) == 0;
}

/* Reads a small file whole into text (NUL-terminated). Returns 0 when it
   cannot be read or does not fit. */
static int ReadSmallFile(const char *path, char *text, size_t size)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return 0;
    size_t got = fread(text, 1, size - 1, file);
    int whole = !ferror(file) && fgetc(file) == EOF;
    fclose(file);
    text[got] = 0;
    return whole;
}

/* Non-zero when a launcher file belongs to the group whose id is given:
   its categories name the group's own category. */
static int LauncherOfGroup(const char *path, const char *id)
{
    static char text[ENTRY_MAX];
    char line[ID_MAX + 32];
    snprintf(line, sizeof line, "\nCategories=X-%s;\n", id);
    return ReadSmallFile(path, text, sizeof text) && strstr(text, line) != 0;
}

int RemoveMenuGroup(const char *group)
{
    char id[ID_MAX + 8];
    char path[HOST_PATH_SIZE];
    char folder[HOST_PATH_SIZE];
    GroupId(group, id);
    int removed = FolderFile(DataFolder, "/desktop-directories/", id, ".directory", path, sizeof path) &&
                  unlink(path) == 0;
    if (FolderFile(ConfigFolder, "/menus/applications-merged/", id, ".menu", path, sizeof path))
        unlink(path);
    /* the group's launchers: named after its id, and marked with its category */
    if (!DataFolder(folder, sizeof folder) || !AppendPath(folder, sizeof folder, "/applications"))
        return removed;
    DIR *dir = opendir(folder);
    if (!dir)
        return removed;
    size_t idLength = strlen(id);
    for (struct dirent *entry; (entry = readdir(dir)) != 0;) {
        if (strncmp(entry->d_name, id, idLength) != 0 || entry->d_name[idLength] != '-')
            continue;
        strcpy(path, folder);
        if (AppendPath(path, sizeof path, "/") && AppendPath(path, sizeof path, entry->d_name) &&
            LauncherOfGroup(path, id))
            unlink(path);
    }
    closedir(dir);
    return removed;
}

/* The Name of a menu folder file, its escapes undone. */
static int FolderName(const char *text, char *out, size_t size)
{
    const char *name = strstr(text, "\nName=");
    size_t used = 0;
    if (!name || !size)
        return 0;
    for (const char *p = name + 6; *p && *p != '\n' && used + 1 < size; p++) {
        if (*p == '\\' && p[1]) {
            p++;
            out[used++] = *p == 's' ? ' ' : *p == 'n' ? '\n' : *p == 't' ? '\t' : *p == 'r' ? '\r' : *p;
        } else {
            out[used++] = *p;
        }
    }
    out[used] = 0;
    return 1;
}

int ListMenuGroupNames(char *out, size_t size)
{
    static char text[ENTRY_MAX];
    char folder[HOST_PATH_SIZE];
    char path[HOST_PATH_SIZE];
    char name[TEXT_MAX + 1];
    size_t used = 0;
    out[0] = 0;
    if (!DataFolder(folder, sizeof folder) || !AppendPath(folder, sizeof folder, "/desktop-directories"))
        return 0;
    DIR *dir = opendir(folder);
    if (!dir)
        return 1; /* no folder yet: no groups */
    int whole = 1;
    for (struct dirent *entry; (entry = readdir(dir)) != 0;) {
        size_t length = strlen(entry->d_name);
        if (strncmp(entry->d_name, "qel-", 4) != 0 || length < 10 || strcmp(entry->d_name + length - 10, ".directory"))
            continue;
        strcpy(path, folder);
        if (!AppendPath(path, sizeof path, "/") || !AppendPath(path, sizeof path, entry->d_name) ||
            !ReadSmallFile(path, text, sizeof text) || !FolderName(text, name, sizeof name))
            continue;
        size_t n = strlen(name);
        if (used + n + 3 > size) {
            whole = 0;
            break;
        }
        memcpy(out + used, name, n);
        memcpy(out + used + n, "\r\n", 3);
        used += n + 2;
    }
    closedir(dir);
    return whole;
}

/* The layer's program-group server fails a command it did not carry out. */
int PlatformGroupItemMade(const char *, const char *)
{
    return 1;
}

/* The desktop menu has no shortcut files: its entries are the server's. */
int PlatformProgramMenu(int, char *)
{
    return 0;
}

int PlatformMakeShortcut(const char *, const char *, const char *, const char *, const char *)
{
    return -1;
}
