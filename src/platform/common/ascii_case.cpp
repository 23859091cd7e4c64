/*
 * Compares bytes as unsigned after folding ASCII letters, so 0xE9 sorts after every letter.
 */
#include "platform/common/ascii_case.h"

int ComparePrefixNoCase(const char *a, const char *b, int n)
{
    for (int i = 0; i < n; i++) {
        unsigned char x = (unsigned char)UpperAscii(a[i]);
        unsigned char y = (unsigned char)UpperAscii(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
        // Both strings end here, so reading on would pass their NULs.
        if (x == 0)
            break;
    }
    return 0;
}

int CompareNoCase(const char *a, const char *b)
{
    return ComparePrefixNoCase(a, b, 0x7FFFFFFF);
}
