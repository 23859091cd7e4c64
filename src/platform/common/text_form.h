/*
 * The module's text form and the UTF-8 it is in practice. The module keeps
 * its texts in the process's code page: UTF-8 on Linux, and on Windows
 * wherever the system honours the installer's manifest (Windows 10 version
 * 1903 and later); on older Windows, the system's ANSI code page. The
 * script language's lengths count characters, whatever their bytes.
 */
#ifndef QEL_PLATFORM_COMMON_TEXT_FORM_H
#define QEL_PLATFORM_COMMON_TEXT_FORM_H

#include <stddef.h>
#include <stdint.h>

/* 1 when the module's texts are UTF-8. */
int TextIsUtf8(void);

/* The number of characters of text: its UTF-8 sequences in the UTF-8 form
   (bytes that are not continuation bytes), else its bytes. */
size_t TextCharacters(const char *text);

/* The bytes that the first `characters` characters of text take (all of
   it when it has fewer); a cut there never splits a character. */
size_t TextPrefixBytes(const char *text, size_t characters);

/* The most bytes of text, at most `most`, that end at a character's end. */
size_t TextCutBytes(const char *text, size_t most);

/* 1 when length bytes of text are UTF-8 throughout: no stray continuation
   byte, cut sequence, overlong form, surrogate or value past U+10FFFF. */
int IsUtf8(const char *text, size_t length);

/* The UTF-8 byte-order mark. */
#define UTF8_MARK "\xEF\xBB\xBF"

/*
 * The code page of a text written either in UTF-8 or in code page 1252 (a
 * script): UTF-8 (65001) when it begins with the byte-order mark, which
 * *skip then passes over (3), or when all of it is valid UTF-8; else 1252.
 * Text in code page 1252 is valid UTF-8 only when it holds none of the
 * page's letters beyond ASCII, or holds them only in pairs no real text has
 * ("Ã©"), so the two are told apart by the bytes alone.
 */
int TextCodePage(const char *text, size_t length, size_t *skip);

/* Decodes one UTF-8 sequence at *text and moves past it; a byte that starts
   no valid sequence gives 0xFFFD and moves one byte. */
uint32_t NextUtf8(const char **text);

/* Appends u in UTF-8 at out + *at, keeping room for a NUL; 0 when it does
   not fit. */
int PutUtf8(uint32_t u, char *out, size_t size, size_t *at);

#endif
