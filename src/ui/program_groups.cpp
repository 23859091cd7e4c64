#include <string.h>

#include "extract/ascii_case.h"
#include "script/commands.h"
#include "script/tokens.h"
#include "shell/run_log.h"
#include "shell/run_state.h"
#include "ui/system_actions.h"
#include "uninstall/install_record.h"

enum { EXECUTE_SIZE = 260, DDE_TIMEOUT = 5000 };

/* An execute transaction answers TRUE, which is no data handle to free. */
#define EXECUTE_DONE ((HDDEDATA)(ULONG_PTR)1)

/* The program-group server, by its service and topic names. */
static const char GroupServerService[] = "PROGMAN";
static const char GroupServerTopic[] = "PROGMAN";

/* The group that later items go to, for the install record. */
static char currentGroup[EXECUTE_SIZE];

/* A client-only instance answers nothing. */
static HDDEDATA CALLBACK DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return 0;
}

void ConnectGroupServer()
{
    if (DdeInitializeA(&ddeInstance, DdeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return;
    HSZ service = DdeCreateStringHandleA(ddeInstance, GroupServerService, CP_WINANSI);
    HSZ topic = DdeCreateStringHandleA(ddeInstance, GroupServerTopic, CP_WINANSI);
    ddeConversation = DdeConnect(ddeInstance, service, topic, 0);
    DdeFreeStringHandle(ddeInstance, service);
    DdeFreeStringHandle(ddeInstance, topic);
}

/* Sends an execute string to the program-group server. 1 when the server
   carried it out; without a conversation nothing is sent. */
int SendGroupCommand(const char *text)
{
    if (!ddeConversation) {
        LogLine("program group command not sent (no program-group server)", text);
        return 0;
    }
    HDDEDATA result = DdeClientTransaction((LPBYTE)text, (DWORD)strlen(text) + 1, ddeConversation, 0, 0, XTYP_EXECUTE,
                                           DDE_TIMEOUT, 0);
    LogLine(result ? "program group command" : "program group command refused", text);
    if (result && result != EXECUTE_DONE)
        DdeFreeDataHandle(result);
    return result != 0;
}

int SendBracketed(const char *word, const char *arguments)
{
    char text[EXECUTE_SIZE];
    size_t needed = strlen(word) + strlen(arguments) + 4;
    if (needed >= EXECUTE_SIZE)
        return 0;
    strcpy(text, "[");
    strcat(text, word);
    strcat(text, "(");
    strcat(text, arguments);
    strcat(text, ")]");
    return SendGroupCommand(text);
}

/* 1 when name is one of the lines of the server's list (CR LF between them). */
static int Listed(const char *list, DWORD size, const char *name)
{
    size_t length = strlen(name);
    for (const char *p = list, *end = list + size; p < end && *p;) {
        const char *next = p;
        while (next < end && *next && *next != '\r' && *next != '\n')
            next++;
        if ((size_t)(next - p) == length && ComparePrefixNoCase(p, name, (int)length) == 0)
            return 1;
        while (next < end && (*next == '\r' || *next == '\n'))
            next++;
        p = next;
    }
    return 0;
}

int GroupIsThere(const char *name)
{
    if (!ddeConversation)
        return -1;
    HSZ item = DdeCreateStringHandleA(ddeInstance, "Groups", CP_WINANSI);
    HDDEDATA data = item ? DdeClientTransaction(0, 0, ddeConversation, item, CF_TEXT, XTYP_REQUEST, DDE_TIMEOUT, 0)
                         : 0;
    if (item)
        DdeFreeStringHandle(ddeInstance, item);
    if (!data)
        return -1;
    DWORD size = 0;
    const char *list = (const char *)DdeAccessData(data, &size);
    int there = list ? Listed(list, size, name) : -1;
    DdeUnaccessData(data);
    DdeFreeDataHandle(data);
    return there;
}

/* Sends word with token 1 of the line; a name that had to be cut would
   name another group or item, so nothing is sent then. */
static void SendWholeToken(BlockContext *block, const char *word)
{
    const char *name = GetWholeToken(block, 1);
    if (name)
        SendBracketed(word, name);
}

/* Creates or opens a program group; later items go to it. The record
   tells whether it was there before: only a group the installation made
   is removed with it. */
void NewGroup(BlockContext *block)
{
    const char *name = GetWholeToken(block, 1);
    if (!name)
        return;
    int there = GroupIsThere(name);
    if (!SendBracketed("CreateGroup", name))
        return;
    strcpy(currentGroup, name);
    /* a server that cannot tell keeps its groups: counted as there before */
    RecordGroup(name, there == 0);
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

/* The name an item gets without one: its program's file name without
   the extension, as the server names it. */
static void ItemTitle(const char *command, char *title)
{
    const char *start = command;
    for (const char *p = command; *p; p++)
        if (*p == '\\' || *p == '/')
            start = p + 1;
    strcpy(title, start);
    char *dot = strrchr(title, '.');
    if (dot && dot != title)
        *dot = 0;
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
    if (!SendBracketed("AddItem", arguments) || !currentGroup[0])
        return;
    char title[EXECUTE_SIZE];
    if (name[0])
        strcpy(title, name);
    else
        ItemTitle(command, title);
    RecordItem(currentGroup, title);
}
