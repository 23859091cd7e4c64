#include "script/tokens.h"

#include "script/text.h"

/*
 * Leading white space, an optional sign, then decimal digits up to the first
 * other character; no digits give 0. Overlong numbers wrap in 32 bits.
 */
int32_t ParseNumber(const char *text)
{
    uint32_t value = 0;
    int negative = 0;
    while (IsWhiteSpace(*text))
        text++;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    while (*text >= '0' && *text <= '9')
        value = value * 10u + (uint32_t)(*text++ - '0');
    return (int32_t)(negative ? 0u - value : value);
}
