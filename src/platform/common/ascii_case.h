/*
 * Case-insensitive names: only the ASCII letters fold, so the bytes of
 * other characters (ANSI or OEM) compare as they are, whatever the code page.
 */
#ifndef QEL_PLATFORM_COMMON_ASCII_CASE_H
#define QEL_PLATFORM_COMMON_ASCII_CASE_H

static inline char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

static inline char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

/* -1, 0 or 1 as a is before, the same as or after b, letters folded. */
int CompareNoCase(const char *a, const char *b);

/* The same over at most the first n characters: 0 when they match. */
int ComparePrefixNoCase(const char *a, const char *b, int n);

#endif
