/* Parsing and carrying out the program-group server's execute commands. */
#include "platform/common/ascii_case.h"
#include "platform/linux/progman.h"

#include <string.h>

#include "platform/linux/desktop_menu.h"
#include "platform/linux/window_system.h"

enum { MAX_ARGUMENTS = 6 };

/* One parsed command: its word and arguments (unquoted, trimmed). */
struct Command {
    char word[32];
    int count;
    char arguments[MAX_ARGUMENTS][PROGMAN_TEXT_MAX];
};

static int IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

static const char *SkipSpace(const char *p, const char *end)
{
    while (p < end && IsSpace(*p))
        p++;
    return p;
}

/* Non-zero when the quotation mark at p closes a quoted argument: only
   blanks lie between it and the next comma or closing parenthesis. So a
   quoted command line may itself hold quoted parts. */
static int ClosesArgument(const char *p, const char *end)
{
    p = SkipSpace(p + 1, end);
    return p < end && (*p == ',' || *p == ')');
}

/* Reads one argument at p into out: quoted (to the quotation mark that
   closes it) or plain (to the next comma or closing parenthesis, trailing
   blanks cut). Returns the position after it, or null when malformed. */
static const char *ReadArgument(const char *p, const char *end, char *out)
{
    size_t used = 0;
    p = SkipSpace(p, end);
    if (p < end && *p == '"') {
        for (p++; p < end && !(*p == '"' && ClosesArgument(p, end)); p++) {
            if (used + 1 >= PROGMAN_TEXT_MAX)
                return 0;
            out[used++] = *p;
        }
        if (p >= end)
            return 0;
        out[used] = 0;
        return SkipSpace(p + 1, end);
    }
    for (; p < end && *p != ',' && *p != ')'; p++) {
        if (used + 1 >= PROGMAN_TEXT_MAX)
            return 0;
        out[used++] = *p;
    }
    while (used > 0 && IsSpace(out[used - 1]))
        used--;
    out[used] = 0;
    return p;
}

/* Parses "[Word(arg,...)]" or "[Word]" at p into *command. Returns the
   position after it, or null when malformed. */
static const char *ParseCommand(const char *p, const char *end, Command *command)
{
    size_t used = 0;
    command->count = 0;
    if (p >= end || *p != '[')
        return 0;
    p = SkipSpace(p + 1, end);
    while (p < end && ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z'))) {
        if (used + 1 >= sizeof command->word)
            return 0;
        command->word[used++] = *p++;
    }
    command->word[used] = 0;
    p = SkipSpace(p, end);
    if (p < end && *p == '(') {
        p++;
        if (SkipSpace(p, end) < end && *SkipSpace(p, end) == ')') {
            p = SkipSpace(p, end);
        } else {
            while (1) {
                if (command->count >= MAX_ARGUMENTS)
                    return 0;
                p = ReadArgument(p, end, command->arguments[command->count++]);
                if (!p || p >= end)
                    return 0;
                if (*p == ')')
                    break;
                if (*p != ',')
                    return 0;
                p++;
            }
        }
        p = SkipSpace(p + 1, end);
    }
    if (used == 0 || p >= end || *p != ']')
        return 0;
    return p + 1;
}

/* CreateGroup(name[,...]): creates or opens the group; later items go to it. */
static int CreateGroupCommand(ProgmanState *state, const Command *command)
{
    if (command->count < 1 || !command->arguments[0][0] || !CreateMenuGroup(command->arguments[0]))
        return 0;
    strcpy(state->group, command->arguments[0]);
    state->hasGroup = 1;
    return 1;
}

/* AddItem(cmdline[,name[,icon[,terminal]]]): a launcher in the current
   group; the word terminal marks a program without a window of its own. */
static int AddItemCommand(ProgmanState *state, const Command *command)
{
    if (!state->hasGroup || command->count < 1 || !command->arguments[0][0])
        return 0;
    return AddMenuItem(state->group, command->arguments[0], command->count > 1 ? command->arguments[1] : "",
                       command->count > 2 ? command->arguments[2] : "",
                       command->count > 3 && CompareNoCase(command->arguments[3], "terminal") == 0);
}

/* ReplaceItem(name): removes the item so that the next AddItem takes its
   place; an item that is not there leaves its place free all the same. */
static int ReplaceItemCommand(ProgmanState *state, const Command *command)
{
    if (!state->hasGroup || command->count != 1 || !command->arguments[0][0])
        return 0;
    RemoveMenuItem(state->group, command->arguments[0]);
    return 1;
}

/* DeleteItem(name): removes an item of the current group; fails when it is not there. */
static int DeleteItemCommand(ProgmanState *state, const Command *command)
{
    if (!state->hasGroup || command->count != 1 || !command->arguments[0][0])
        return 0;
    return RemoveMenuItem(state->group, command->arguments[0]);
}

/* DeleteGroup(name[,...]): removes a group with its items; fails when it is not there. */
static int DeleteGroupCommand(ProgmanState *state, const Command *command)
{
    if (command->count < 1 || !command->arguments[0][0] || !RemoveMenuGroup(command->arguments[0]))
        return 0;
    if (state->hasGroup && CompareNoCase(state->group, command->arguments[0]) == 0)
        state->hasGroup = 0;
    return 1;
}

int RunProgmanCommands(ProgmanState *state, const char *text, size_t length)
{
    static Command command;
    const char *nul = (const char *)memchr(text, 0, length);
    const char *end = nul ? nul : text + length;
    const char *p = SkipSpace(text, end);
    if (p >= end)
        return 0;
    while (p < end) {
        int done;
        p = ParseCommand(p, end, &command);
        if (!p)
            return 0;
        if (CompareNoCase(command.word, "CreateGroup") == 0)
            done = CreateGroupCommand(state, &command);
        else if (CompareNoCase(command.word, "AddItem") == 0)
            done = AddItemCommand(state, &command);
        else if (CompareNoCase(command.word, "ReplaceItem") == 0)
            done = ReplaceItemCommand(state, &command);
        else if (CompareNoCase(command.word, "DeleteItem") == 0)
            done = DeleteItemCommand(state, &command);
        else if (CompareNoCase(command.word, "DeleteGroup") == 0)
            done = DeleteGroupCommand(state, &command);
        else
            done = 0;
        if (!done)
            return 0;
        p = SkipSpace(p, end);
    }
    return 1;
}
