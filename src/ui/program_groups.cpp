#include <string.h>

#include "record/install_record.h"
#include "record/journal.h"
#include "platform/common/ascii_case.h"
#include "platform/common/text_form.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_log.h"
#include "run/run_state.h"
#include "script/tokens.h"
#include "ui/front.h"
#include "ui/menu_links.h"
#include "ui/named_dialog.h"
#include "ui/script_commands.h"
#include "ui/system_actions.h"

/* An execute string holds at most 259 characters. */
enum { EXECUTE_SIZE = PATH_SIZE, DDE_TIMEOUT = 5000 };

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

int GroupServer()
{
    if (!groupServerAsked) {
        groupServerAsked = 1;
        ConnectGroupServer();
    }
    return ddeConversation != 0;
}

/* Sends an execute string to the program-group server. 1 when the server
   carried it out; without a conversation nothing is sent. */
int SendGroupCommand(const char *text)
{
    if (!GroupServer()) {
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
    if (needed >= EXECUTE_SIZE || TextCharacters(word) + TextCharacters(arguments) + 4 > PATH_CHARACTERS)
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
    if (!GroupServer())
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

/* The message for an entry of the program menu that was not made. */
#define DIALOG_PROGRAM_MENU_ERROR "ProgramMenuError"

static int menuErrorsQuiet; /* the user asked for no more such messages */

/* A group or item that was not made is the run's failure (status 1), said
   in a message the user may silence for the rest of the run. A system
   without a program menu of files or a program-group server has no
   program menu: only the log says so. */
static void ReportUnmade(int made, const char *line, int token)
{
    if (made || (!UseMenuLinks() && !ddeConversation))
        return;
    /* the entry by its name, or by its command line when it has none */
    const char *what = GetToken(line, token);
    if (!what[0])
        what = GetToken(line, 1);
    LogLine("program menu entry not made", what);
    SetFailureStatus(EXIT_NOT_EXTRACTED);
    if (!menuErrorsQuiet && (OpenNamedDialog(DIALOG_PROGRAM_MENU_ERROR) & ANSWER_QUIET))
        menuErrorsQuiet = 1;
}

/*
 * Appends ",\"text\"" (or "\"text\"" first) to the arguments: in quotation
 * marks, the server takes blanks, commas and parentheses as the
 * argument's own. Returns 0 when it does not fit.
 */
static int AppendQuoted(char *arguments, const char *text)
{
    size_t used = strlen(arguments), length = strlen(text);
    if (used + (used != 0) + length + 2 >= EXECUTE_SIZE - 4)
        return 0;
    if (used)
        arguments[used++] = ',';
    arguments[used++] = '"';
    memcpy(arguments + used, text, length);
    strcpy(arguments + used + length, "\"");
    return 1;
}

int SendQuoted(const char *word, const char *name)
{
    char arguments[EXECUTE_SIZE] = "";
    return AppendQuoted(arguments, name) && SendBracketed(word, arguments);
}

/* Creates or opens a program group; later items go to it. The record
   tells whether it was there before: only a group the installation made
   is removed with it. A name that had to be cut would name another group:
   it is not sent. The shell may show the group in a window of its own:
   the installer comes back to the front. */
void NewGroup(BlockContext *block)
{
    const char *name = GetWholeToken(block, 1);
    BeginChange(0);
    if (UseMenuLinks()) {
        ReportUnmade(name && OpenMenuGroup(name), block->line, 1);
        return;
    }
    int there = name ? GroupIsThere(name) : -1;
    int made = name && SendQuoted("CreateGroup", name);
    ReportUnmade(made, block->line, 1);
    KeepInFront();
    if (!made)
        return;
    strcpy(currentGroup, name);
    /* a server that cannot tell keeps its groups: counted as there before */
    RecordGroup(name, there == 0);
}

/* Lets the next AddGroupItem replace the item of that name in the group;
   an item that is not there is no failure. A shortcut file of that name
   is replaced by the next one anyway. */
void GroupCommand(BlockContext *block)
{
    const char *name = GetWholeToken(block, 1);
    if (name && !UseMenuLinks())
        SendQuoted("ReplaceItem", name);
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
 * Adds an item: the command line, then the item name if given, then, only
 * with a name, the icon file in its short form (its long form when the
 * short one cannot be had), each in quotation marks. A command line keeps
 * the quotation marks its program's path may have, so that the server
 * can tell the program from its arguments. A token that had to be cut
 * would start or show something else: that item is reported as not made.
 * The word terminal after the icon marks a program without a window: a
 * Linux desktop starts it in a terminal (Windows gives every such program
 * a console, so the word is for Linux's server alone).
 */
void AddGroupItem(BlockContext *block)
{
    const char *command = GetWholeToken(block, 1);
    const char *name = GetWholeToken(block, 2);
    const char *icon = GetWholeToken(block, 3);
    int terminal = !PLATFORM_IS_WINDOWS && CompareNoCase(GetToken(block->line, 4), "terminal") == 0;
    char arguments[EXECUTE_SIZE] = "";
    char title[EXECUTE_SIZE] = "";
    int made = 0;
    BeginChange(0);
    if (UseMenuLinks()) {
        ReportUnmade(command && name && icon && MakeMenuLink(command, name, icon), block->line, 2);
        return;
    }
    if (command && name && icon && AppendQuoted(arguments, command)) {
        char shortIcon[PATH_SIZE];
        DWORD n = icon[0] ? GetShortPathNameA(icon, shortIcon, PATH_SIZE) : 0;
        if ((!name[0] && !terminal) ||
            (AppendQuoted(arguments, name) &&
             (!(icon[0] || terminal) || AppendQuoted(arguments, n && n < PATH_SIZE ? shortIcon : icon)) &&
             (!terminal || AppendQuoted(arguments, "terminal"))))
            made = SendBracketed("AddItem", arguments);
        if (name[0])
            strcpy(title, name);
        else
            ItemTitle(command, title);
    }
    /* a server may say it made an item and drop it: its menu has the word */
    if (made && currentGroup[0] && !PlatformGroupItemMade(currentGroup, title))
        made = 0;
    ReportUnmade(made, block->line, 2);
    if (!made || !currentGroup[0])
        return;
    RecordItem(currentGroup, title);
}
