/* Command-line splitting by the platform's quoting rules. */
#include "platform/linux/command_line.h"

#include <string.h>

#include "platform/linux/host_path.h"

static int IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

/* Copies the program item starting at *line into out; quotation marks only
   group. Returns the position after the item. */
static const char *ProgramItem(const char *line, char **out)
{
    int quoted = 0;
    for (; *line; line++) {
        if (*line == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsBlank(*line))
            break;
        *(*out)++ = *line;
    }
    return line;
}

/* Copies one argument item starting at *line into out by the backslash and
   quotation rules. Returns the position after the item. */
static const char *ArgumentItem(const char *line, char **out)
{
    int quoted = 0;
    while (*line) {
        if (*line == '\\') {
            const char *run = line;
            size_t count = 0;
            while (*run == '\\') {
                run++;
                count++;
            }
            if (*run != '"') {
                for (; count > 0; count--)
                    *(*out)++ = '\\';
                line = run;
                continue;
            }
            for (size_t i = 0; i < count / 2; i++)
                *(*out)++ = '\\';
            if (count % 2) {
                *(*out)++ = '"';
                line = run + 1;
                continue;
            }
            line = run;
        }
        if (*line == '"') {
            if (quoted && line[1] == '"') {
                *(*out)++ = '"';
                line += 2;
                continue;
            }
            quoted = !quoted;
            line++;
            continue;
        }
        if (!quoted && IsBlank(*line))
            break;
        *(*out)++ = *line++;
    }
    return line;
}

/* Splits line into items; the first follows the program rule when withProgram is set. */
static int SplitItems(const char *line, char *buffer, size_t bufferSize, char **items, int maxItems, int withProgram)
{
    size_t length = 0;
    int count = 0;
    char *out = buffer;
    while (line[length])
        length++;
    if (bufferSize < length + 1)
        return -1;
    while (IsBlank(*line))
        line++;
    while (*line) {
        if (count >= maxItems)
            return -1;
        items[count] = out;
        line = count == 0 && withProgram ? ProgramItem(line, &out) : ArgumentItem(line, &out);
        *out++ = 0;
        count++;
        while (IsBlank(*line))
            line++;
    }
    return count;
}

int SplitCommandLine(const char *line, char *buffer, size_t bufferSize, char **items, int maxItems)
{
    return SplitItems(line, buffer, bufferSize, items, maxItems, 1);
}

int SplitArguments(const char *line, char *buffer, size_t bufferSize, char **items, int maxItems)
{
    return SplitItems(line, buffer, bufferSize, items, maxItems, 0);
}

int CopyArgument(const char *argument, char *out, size_t size)
{
    size_t length = strlen(argument);
    if (length >= size)
        return -1;
    memcpy(out, argument, length + 1);
    return (int)length;
}

int ArgumentToHost(const char *argument, char *out, size_t size)
{
    if (argument[0] != '\\')
        return CopyArgument(argument, out, size);
    return ToHostPath(argument, out, size) ? (int)strlen(out) : -1;
}
