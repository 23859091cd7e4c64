#include "shell/command_line.h"

#include <string.h>

#include "platform/common/ascii_case.h"

static int IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

/* Copies the next item of the line into item (quotation marks group and
   are dropped); returns the line after it. */
static const char *NextItem(const char *line, char *item)
{
    int quoted = 0;
    size_t n = 0;
    for (; *line && (quoted || !IsBlank(*line)); line++) {
        if (*line == '"')
            quoted = !quoted;
        else if (n < PATH_SIZE - 1)
            item[n++] = *line;
    }
    item[n] = 0;
    return line;
}

/* 1 when item is the switch name (any letter case), with or without =
   and a value after it; *value then points at the value, or null. */
static int IsSwitch(const char *item, const char *name, const char **value)
{
    size_t length = strlen(name);
    if (ComparePrefixNoCase(item, name, (int)length) != 0 || (item[length] && item[length] != '='))
        return 0;
    *value = item[length] == '=' ? item + length + 1 : 0;
    return 1;
}

/* /D= is the last switch: the folder is the rest of the line, blanks and
   all, as installers have long taken it; quotation marks around it, or
   around the whole switch (as a Linux shell's argument arrives), go. */
static void TakeTarget(const char *rest, int switchQuoted)
{
    size_t length = strlen(rest);
    while (length && IsBlank(rest[length - 1]))
        length--;
    if (switchQuoted && length && rest[length - 1] == '"') {
        length--;
    } else if (length >= 2 && rest[0] == '"' && rest[length - 1] == '"') {
        rest++;
        length -= 2;
    }
    if (length >= PATH_SIZE)
        length = PATH_SIZE - 1;
    memcpy(runOptions.target, rest, length);
    runOptions.target[length] = 0;
}

/* A switch that takes no value: 1 when item is it (the flag then set),
   -1 when it was given a value, 0 when item is another. */
static int TakeFlag(const char *item, const char *name, const char *longName, int *flag)
{
    const char *value;
    if (!IsSwitch(item, name, &value) && !(longName && IsSwitch(item, longName, &value)))
        return 0;
    if (value)
        return -1;
    *flag = 1;
    return 1;
}

/* A switch with a value: /NAME=value, or --name value, --name=value. 1
   when item is it (the value copied to out), -1 when its value is missing,
   0 when item is another. */
static int TakeValueSwitch(const char *item, const char *name, const char *longName, const char **line,
                           char *out)
{
    char next[PATH_SIZE];
    const char *value;
    if (name && IsSwitch(item, name, &value)) {
        if (!value)
            return -1;
    } else if (IsSwitch(item, longName, &value)) {
        if (!value) {
            while (IsBlank(**line))
                (*line)++;
            *line = NextItem(*line, next);
            value = next;
        }
    } else {
        return 0;
    }
    if (!value[0])
        return -1;
    strncpy(out, value, PATH_SIZE - 1);
    out[PATH_SIZE - 1] = 0;
    return 1;
}

int ParseCommandLine(const char *line)
{
    char item[PATH_SIZE];
    memset(&runOptions, 0, sizeof runOptions);
    while (line && *line) {
        while (IsBlank(*line))
            line++;
        if (!*line)
            break;
        if (ComparePrefixNoCase(line, "/D=", 3) == 0 || (line[0] == '"' && ComparePrefixNoCase(line + 1, "/D=", 3) == 0)) {
            int quoted = line[0] == '"';
            TakeTarget(line + 3 + quoted, quoted);
            break;
        }
        const char *start = line;
        line = NextItem(line, item);
        int taken = TakeFlag(item, "/S", "--silent", &runOptions.silent);
        if (!taken)
            taken = TakeFlag(item, "/CHECK", "--check", &runOptions.check);
        if (!taken)
            taken = TakeFlag(item, "/LIST", "--list", &runOptions.list);
        if (!taken)
            taken = TakeFlag(item, "/?", "--help", &runOptions.help);
        if (!taken)
            taken = TakeFlag(item, "/H", "-h", &runOptions.help);
        if (!taken)
            taken = TakeFlag(item, "/HELP", 0, &runOptions.help);
        if (!taken)
            taken = TakeValueSwitch(item, 0, "--target", &line, runOptions.target);
        if (!taken)
            taken = TakeValueSwitch(item, "/LOG", "--log", &line, runOptions.logPath);
        if (!taken)
            taken = TakeValueSwitch(item, "/ANSWERS", "--answers", &line, runOptions.answers);
        if (taken <= 0) {
            size_t length = (size_t)(line - start);
            if (length > PATH_SIZE - 1)
                length = PATH_SIZE - 1;
            memcpy(runOptions.refused, start, length);
            runOptions.refused[length] = 0;
            return 0;
        }
    }
    return 1;
}
