#include "shell/command_line.h"

#include <string.h>

#include "platform/common/ascii_case.h"
#include "platform/common/text_form.h"
#include "platform/platform.h"

/* What a switch without its value needs, for the message that says so. */
static const char NEEDS_FOLDER[] = "a folder";
static const char NEEDS_FILE[] = "a file";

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

/* Takes a path into a field of PATH_SIZE bytes, in the module's form; 0
   when it does not fit or holds more than 259 characters, since a path
   cut short would name another file. */
static int TakeValue(char *out, const char *value)
{
    if (PlatformPathFromUser(value, out, PATH_SIZE) && TextCharacters(out) <= PATH_CHARACTERS)
        return 1;
    out[0] = 0;
    return 0;
}

/* A switch with a value: /NAME=value, or --name value, --name=value. 1
   when items[*at] is it (the value copied to out; *at moves past a value
   in the next item), -1 when its value is missing or too long (what it
   needs, what, then in runOptions.needs), 0 when the item is another. */
static int TakeValueSwitch(char **items, int count, int *at, const char *name, const char *longName, char *out,
                           const char *what)
{
    runOptions.needs = what;
    const char *value;
    const char *item = items[*at];
    if (name && IsSwitch(item, name, &value)) {
        if (!value)
            return -1;
    } else if (IsSwitch(item, longName, &value)) {
        if (!value) {
            if (*at + 1 >= count)
                return -1;
            value = items[++*at];
        }
    } else {
        return 0;
    }
    if (!value[0] || !TakeValue(out, value))
        return -1;
    runOptions.needs = 0;
    return 1;
}

int ParseCommandLine(int count, char **items)
{
    memset(&runOptions, 0, sizeof runOptions);
    for (int at = 0; at < count; at++) {
        const char *item = items[at];
        int taken = 0;
        /* /D= is the last switch on Windows, where the folder is the rest of
           the line; here it is the item's rest, blanks and all */
        if (strcmp(item, "--") == 0) {
            /* what follows is the script's */
            runOptions.arguments = items + at + 1;
            runOptions.argumentCount = count - at - 1;
            break;
        }
        if (ComparePrefixNoCase(item, "/D=", 3) == 0) {
            taken = item[3] && TakeValue(runOptions.target, item + 3) ? 1 : -1;
            runOptions.needs = taken < 0 ? NEEDS_FOLDER : 0;
        }
        if (!taken)
            taken = TakeFlag(item, "/S", "--silent", &runOptions.silent);
        if (!taken)
            taken = TakeFlag(item, "/CHECK", "--check", &runOptions.check);
        if (!taken)
            taken = TakeFlag(item, "/LIST", "--list", &runOptions.list);
        if (!taken)
            taken = TakeFlag(item, "/?", "--help", &runOptions.help);
        if (!taken)
            taken = TakeFlag(item, "/H", "-h", &runOptions.help);
        if (!taken)
            taken = TakeFlag(item, "/INFO", "--info", &runOptions.info);
        if (!taken)
            taken = TakeFlag(item, "/VERSION", "--version", &runOptions.version);
        if (!taken)
            taken = TakeFlag(item, "/NODISKSPACE", "--nodiskspace", &runOptions.noDiskSpace);
        if (!taken)
            taken = TakeFlag(item, "/HELP", 0, &runOptions.help);
        if (!taken)
            taken = TakeValueSwitch(items, count, &at, 0, "--target", runOptions.target, NEEDS_FOLDER);
        if (!taken)
            taken = TakeValueSwitch(items, count, &at, "/LOG", "--log", runOptions.logPath, NEEDS_FILE);
        if (!taken)
            taken = TakeValueSwitch(items, count, &at, "/ANSWERS", "--answers", runOptions.answers, NEEDS_FILE);
        if (taken <= 0) {
            /* an empty argument is named as the shell would show it; a
               switch without its value by its name, up to its "=" */
            if (!taken)
                runOptions.needs = 0;
            if (!item[0])
                item = "\"\"";
            const char *equals = runOptions.needs ? strchr(item, '=') : 0;
            size_t length = equals ? (size_t)(equals - item) + (item[0] == '/') : strlen(item);
            if (length > PATH_SIZE - 1)
                length = PATH_SIZE - 1;
            memcpy(runOptions.refused, item, length);
            runOptions.refused[length] = 0;
            /* a silent run says so silently, wherever its /S stands */
            for (int rest = at + 1; rest < count && strcmp(items[rest], "--") != 0; rest++)
                TakeFlag(items[rest], "/S", "--silent", &runOptions.silent);
            return 0;
        }
    }
    /* the shell takes ~ only in front of a word: --log=~/x is expanded here */
    PlatformExpandHome(runOptions.logPath, PATH_SIZE);
    PlatformExpandHome(runOptions.answers, PATH_SIZE);
    return 1;
}
