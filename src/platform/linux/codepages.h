/*
 * The 8-bit code pages of the archive and the script and their Unicode
 * values: code page 437 (the OEM set of archive names) and code page 1252
 * (the ANSI set of older scripts). The module's own texts are UTF-8 on Linux.
 */
#ifndef QEL_PLATFORM_LINUX_CODEPAGES_H
#define QEL_PLATFORM_LINUX_CODEPAGES_H

#include <stddef.h>
#include <stdint.h>

#include "platform/common/text_form.h"

uint32_t Cp437ToUnicode(unsigned char c);
uint32_t Cp1252ToUnicode(unsigned char c);

/* The code page byte for a Unicode value, or -1 when the page has none. */
int UnicodeToCp437(uint32_t u);
int UnicodeToCp1252(uint32_t u);

/*
 * Converts length bytes of text in code page 437, 1252 or UTF-8 (CP_UTF8,
 * copied as it is) to UTF-8, NUL-terminated in out. Returns the length
 * written, or -1 when it does not fit in size bytes.
 */
int ConvertToUtf8(int codePage, const char *text, int length, char *out, int size);

#endif
