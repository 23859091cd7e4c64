#include <string.h>

#include "platform/common/ascii_case.h"
#include "script/interpreter.h"
#include "script/script.h"
#include "script/tokens.h"
#include "ui/dialogs.h"

/* 1 when line is "name:" (initialisation, commandId 0) or "name:$id" for commandId. */
static int IsBlockHeader(const char *line, const char *name, size_t length, int commandId)
{
    if (strlen(line) <= length || ComparePrefixNoCase(line, name, (int)length) != 0 || line[length] != ':')
        return 0;
    if (line[length + 1] != '$')
        return commandId == 0;
    return ParseNumber(line + length + 2) == commandId;
}

/*
 * Runs the dialog's block for commandId (0: initialisation); 1 when one was
 * found and run. The search starts at the top of the script every time;
 * scriptPos is restored so that the block that opened the dialog reads on.
 */
int RunDialogBlock(HWND dialog, int commandId)
{
    const char *name = AttachedDialogName(dialog);
    if (!name)
        return 0;
    size_t length = strlen(name);
    uint32_t saved = scriptPos;
    scriptPos = 0;
    char line[LINE_SIZE];
    while (ReadLine(line)) {
        if (!IsBlockHeader(line, name, length, commandId))
            continue;
        if (!ReadLine(line))
            break;
        if (line[0] == '{') {
            ExecuteBlock(dialog);
            scriptPos = saved;
            return 1;
        }
    }
    scriptPos = saved;
    return 0;
}
