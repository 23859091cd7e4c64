#include "script/text.h"

#include <string.h>

#include "platform/common/text_form.h"

int IsWhiteSpace(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

int IsSeparator(char c)
{
    return c == ',' || IsWhiteSpace(c);
}

int CopyBounded(char *buffer, size_t size, const char *text)
{
    size_t length = strlen(text);
    int fits = length < size;
    if (!fits)
        length = TextCutBytes(text, size - 1);
    memcpy(buffer, text, length);
    buffer[length] = 0;
    return fits;
}

int AppendBounded(char *buffer, size_t size, const char *text)
{
    size_t used = strlen(buffer);
    // With size 8 and 5 used, 3 bytes remain: two characters and the NUL.
    return CopyBounded(buffer + used, size - used, text);
}

