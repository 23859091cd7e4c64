#include <string.h>

#include "script/commands.h"
#include "script/tokens.h"
#include "shell/run_log.h"
#include "shell/run_state.h"
#include "ui/system_actions.h"

enum { EXECUTE_SIZE = 260, DDE_TIMEOUT = 5000 };

/* An execute transaction answers TRUE, which is no data handle to free. */
#define EXECUTE_DONE ((HDDEDATA)(ULONG_PTR)1)

/* Sends an execute string to the program-group server; the outcome is not
   examined. Without a conversation nothing is sent. */
void SendGroupCommand(const char *text)
{
    if (!ddeConversation) {
        LogLine("program group command not sent (no program-group server)", text);
        return;
    }
    HDDEDATA result = DdeClientTransaction((LPBYTE)text, (DWORD)strlen(text) + 1, ddeConversation, 0, 0, XTYP_EXECUTE,
                                           DDE_TIMEOUT, 0);
    LogLine(result ? "program group command" : "program group command refused", text);
    if (result && result != EXECUTE_DONE)
        DdeFreeDataHandle(result);
}

/* Builds "[word(arguments)]" and sends it; a string over 259 characters is
   not sent rather than cut. */
static void SendBracketed(const char *word, const char *arguments)
{
    char text[EXECUTE_SIZE];
    size_t needed = strlen(word) + strlen(arguments) + 4;
    if (needed >= EXECUTE_SIZE)
        return;
    strcpy(text, "[");
    strcat(text, word);
    strcat(text, "(");
    strcat(text, arguments);
    strcat(text, ")]");
    SendGroupCommand(text);
}

/* Sends word with token 1 of the line; a name that had to be cut would
   name another group or item, so nothing is sent then. */
static void SendWholeToken(BlockContext *block, const char *word)
{
    const char *name = GetWholeToken(block, 1);
    if (name)
        SendBracketed(word, name);
}

/* Creates or opens a program group; later items go to it. */
void NewGroup(BlockContext *block)
{
    SendWholeToken(block, "CreateGroup");
}

/* Lets the next AddGroupItem replace the item of that name in the group. */
void GroupCommand(BlockContext *block)
{
    SendWholeToken(block, "ReplaceItem");
}

/* Appends ",text" when it fits; returns 0 when it does not. */
static int AppendArgument(char *arguments, const char *text)
{
    size_t used = strlen(arguments);
    if (used + 1 + strlen(text) >= EXECUTE_SIZE)
        return 0;
    arguments[used] = ',';
    strcpy(arguments + used + 1, text);
    return 1;
}

/*
 * Adds an item: the command line (quoted when it holds a blank), then the
 * item name if given, then, only with a name, the icon file in its short
 * form (its long form when the short one cannot be had). A token that had
 * to be cut would start or show something else: no item is added then.
 */
void AddGroupItem(BlockContext *block)
{
    const char *command = GetWholeToken(block, 1);
    const char *name = GetWholeToken(block, 2);
    const char *icon = GetWholeToken(block, 3);
    char arguments[EXECUTE_SIZE];
    if (!command || !name || !icon)
        return;
    size_t length = strlen(command);
    if (length + 2 >= EXECUTE_SIZE)
        return;
    if (strchr(command, ' ') || strchr(command, '\t')) {
        arguments[0] = '"';
        memcpy(arguments + 1, command, length);
        strcpy(arguments + 1 + length, "\"");
    } else {
        strcpy(arguments, command);
    }
    if (name[0]) {
        if (!AppendArgument(arguments, name))
            return;
        if (icon[0]) {
            char shortIcon[PATH_SIZE];
            DWORD n = GetShortPathNameA(icon, shortIcon, PATH_SIZE);
            if (!AppendArgument(arguments, n && n < PATH_SIZE ? shortIcon : icon))
                return;
        }
    }
    SendBracketed("AddItem", arguments);
}
