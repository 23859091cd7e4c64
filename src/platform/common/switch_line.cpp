#include "platform/common/switch_line.h"

#include <string.h>

#include "platform/common/ascii_case.h"

static int IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

/* The /D= item: the rest of the line from the folder on, as "/D=" and the
   folder in out. Returns the end of out. */
static char *TargetItem(const char *rest, int switchQuoted, char *out)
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
    memcpy(out, "/D=", 3);
    memcpy(out + 3, rest, length);
    return out + 3 + length;
}

int SplitSwitchLine(const char *line, char *buffer, char **items, int maxItems)
{
    int count = 0;
    char *out = buffer;
    while (count < maxItems) {
        while (IsBlank(*line))
            line++;
        if (!*line)
            break;
        items[count++] = out;
        int quoted = line[0] == '"';
        if (ComparePrefixNoCase(line + quoted, "/D=", 3) == 0) {
            out = TargetItem(line + quoted + 3, quoted, out);
            *out = 0;
            break;
        }
        quoted = 0;
        for (; *line && (quoted || !IsBlank(*line)); line++) {
            if (*line == '"')
                quoted = !quoted;
            else
                *out++ = *line;
        }
        *out++ = 0;
    }
    return count;
}
