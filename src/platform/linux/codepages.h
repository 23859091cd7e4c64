/*
 * The 8-bit code pages of the module and their Unicode values: code page 437
 * (the OEM set of archive names) and code page 1252 (the ANSI set the module
 * works in). Used where the Linux layer meets UTF-8 file names and terminals.
 */
#ifndef QEL_PLATFORM_LINUX_CODEPAGES_H
#define QEL_PLATFORM_LINUX_CODEPAGES_H

#include <stddef.h>
#include <stdint.h>

uint32_t Cp437ToUnicode(unsigned char c);
uint32_t Cp1252ToUnicode(unsigned char c);

/* The code page byte for a Unicode value, or -1 when the page has none. */
int UnicodeToCp437(uint32_t u);
int UnicodeToCp1252(uint32_t u);

/*
 * Converts a NUL-terminated code page 1252 text to UTF-8. Returns the length
 * written (without NUL), or -1 when it does not fit in size bytes.
 */
int AnsiToUtf8(const char *text, char *out, size_t size);

/*
 * Converts UTF-8 to code page 1252; characters that the page lacks, and bytes
 * that are not UTF-8, become '?' ... unless strict is set, in which case the
 * conversion fails. Returns the length written, or -1.
 */
int Utf8ToAnsi(const char *text, char *out, size_t size, int strict);

/* Appends u in UTF-8 at out + *at, keeping room for a NUL; 0 when it does not fit. */
int PutUtf8(uint32_t u, char *out, size_t size, size_t *at);

/* Decodes one UTF-8 sequence at *text; advances *text. Invalid bytes give 0xFFFD. */
uint32_t NextUtf8(const char **text);

#endif
