/*
 * The DDE calls of a client, talking to the in-process program-group server.
 * The module connects with the service and topic names that the platform's
 * program-group server answers to, so the same module works with the real
 * one; only that pair is accepted. QEL_DDE_SERVER=off switches the server
 * off, and connecting then fails as on a system without one.
 */
#include "platform/common/ascii_case.h"
#include "platform/platform.h"

#include <stdlib.h>
#include <string.h>

#include "platform/linux/desktop_menu.h"
#include "platform/linux/progman.h"
#include "platform/linux/window_system.h"

enum { MAX_STRINGS = 16, STRING_MAX = 256, MAX_CONVERSATIONS = 4, INSTANCE_ID = 1 };

#define DDE_FACK 0x8000

struct QelStringHandle {
    int used;
    char text[STRING_MAX];
};

struct QelConversation {
    int used;
    ProgmanState state;
};

struct QelDdeData {
    DWORD size;
    char *text;
};

static QelStringHandle strings[MAX_STRINGS];
static QelConversation conversations[MAX_CONVERSATIONS];
static QelDdeData executeDone; /* the data handle of every successful execute */
static char groupList[PROGMAN_LIST_MAX];
static QelDdeData groupsAnswer = {0, groupList}; /* the answer to a request for "Groups" */
static int initialised;

static const char serverName[] = "PROGMAN";

/* Every instance is a client of the in-process server; always succeeds. */
UINT DdeInitializeA(DWORD *instance, PFNCALLBACK callback, DWORD command, DWORD reserved)
{
    (void)callback;
    (void)command;
    (void)reserved;
    if (!instance)
        return DMLERR_DLL_NOT_INITIALIZED;
    *instance = INSTANCE_ID;
    initialised = 1;
    return DMLERR_NO_ERROR;
}

/* Ends the instance; FALSE when it was not started. */
BOOL DdeUninitialize(DWORD instance)
{
    if (!initialised || instance != INSTANCE_ID)
        return FALSE;
    initialised = 0;
    return TRUE;
}

/* Non-zero when a string handle is one of ours and in use. */
static int IsString(HSZ string)
{
    for (int i = 0; i < MAX_STRINGS; i++)
        if (string == &strings[i])
            return strings[i].used;
    return 0;
}

/* A handle holding a copy of the text; null when the table is full. */
HSZ DdeCreateStringHandleA(DWORD instance, LPCSTR text, int codePage)
{
    (void)codePage;
    if (!initialised || instance != INSTANCE_ID || !text || strlen(text) >= STRING_MAX)
        return 0;
    for (int i = 0; i < MAX_STRINGS; i++) {
        if (!strings[i].used) {
            strings[i].used = 1;
            strcpy(strings[i].text, text);
            return &strings[i];
        }
    }
    return 0;
}

/* Frees a string handle; FALSE when it is not one of ours. */
BOOL DdeFreeStringHandle(DWORD instance, HSZ string)
{
    if (!initialised || instance != INSTANCE_ID || !IsString(string))
        return FALSE;
    string->used = 0;
    return TRUE;
}

/* Non-zero unless the server is switched off by QEL_DDE_SERVER=off. */
static int ServerOn()
{
    const char *setting = getenv("QEL_DDE_SERVER");
    return !setting || CompareNoCase(setting, "off") != 0;
}

/* A conversation with the program-group server, or null when the names
   are not its names or the server is switched off. */
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context)
{
    (void)context;
    if (!initialised || instance != INSTANCE_ID || !IsString(service) || !IsString(topic) || !ServerOn())
        return 0;
    if (CompareNoCase(service->text, serverName) != 0 || CompareNoCase(topic->text, serverName) != 0)
        return 0;
    for (int i = 0; i < MAX_CONVERSATIONS; i++) {
        if (!conversations[i].used) {
            memset(&conversations[i], 0, sizeof conversations[i]);
            conversations[i].used = 1;
            return &conversations[i];
        }
    }
    return 0;
}

/* Non-zero when a conversation handle is one of ours and open. */
static int IsConversation(HCONV conversation)
{
    for (int i = 0; i < MAX_CONVERSATIONS; i++)
        if (conversation == &conversations[i])
            return conversations[i].used;
    return 0;
}

/* Ends a conversation; FALSE when it is not open. */
BOOL DdeDisconnect(HCONV conversation)
{
    if (!IsConversation(conversation))
        return FALSE;
    conversation->used = 0;
    return TRUE;
}

/* A request for the item "Groups" answers the names of the groups, one
   per line. */
static HDDEDATA AnswerRequest(HSZ item, UINT format)
{
    if (!IsString(item) || format != CF_TEXT || CompareNoCase(item->text, "Groups") != 0)
        return 0;
    if (!ListMenuGroupNames(groupList, sizeof groupList))
        return 0;
    groupsAnswer.size = (DWORD)strlen(groupList) + 1;
    return &groupsAnswer;
}

/* Execute transactions and the request for the group names are served;
   they run at once, so the timeout never comes into play. Returns a data
   handle when the commands were carried out or the request answered,
   null otherwise. */
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD size, HCONV conversation, HSZ item, UINT format, UINT type,
                              DWORD timeout, LPDWORD result)
{
    (void)timeout;
    int done;
    if (result)
        *result = 0;
    if (!IsConversation(conversation))
        return 0;
    if (type == XTYP_REQUEST)
        return AnswerRequest(item, format);
    if (type != XTYP_EXECUTE || !data || size == 0)
        return 0;
    done = RunProgmanCommands(&conversation->state, (const char *)data, size);
    if (!done)
        return 0;
    if (result)
        *result = DDE_FACK;
    return &executeDone;
}

/* The data handles are the server's own: nothing to free. TRUE for one of ours. */
BOOL DdeFreeDataHandle(HDDEDATA data)
{
    return data == &executeDone || data == &groupsAnswer;
}

/* The bytes of an answer, and their count. */
LPBYTE DdeAccessData(HDDEDATA data, LPDWORD size)
{
    if (data != &groupsAnswer)
        return 0;
    if (size)
        *size = data->size;
    return (LPBYTE)data->text;
}

BOOL DdeUnaccessData(HDDEDATA data)
{
    return data == &groupsAnswer;
}
