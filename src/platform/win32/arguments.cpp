/* The installer's arguments from the one command line Windows gives. */
#include "platform/platform.h"

#include <stdlib.h>
#include <string.h>

#include "platform/common/switch_line.h"

char **PlatformArguments(const char *commandLine, int *count)
{
    size_t length = strlen(commandLine);
    size_t most = length / 2 + 1;
    char **items = (char **)malloc(most * sizeof(char *) + length + 1);
    *count = items ? SplitSwitchLine(commandLine, (char *)(items + most), items, (int)most) : 0;
    return items;
}
