/*
 * Small text helpers of the script reader: white space, separators, bounded
 * copies and keyword comparison.
 */
#ifndef QEL_SCRIPT_TEXT_H
#define QEL_SCRIPT_TEXT_H

#include <stddef.h>

/* 1 for the ASCII white space characters 9 to 13 and 32; bytes from 0x80 never. */
int IsWhiteSpace(char c);

/* 1 for white space and the comma, which separate tokens. */
int IsSeparator(char c);

/* Copies text into a buffer of size bytes (size > 0), always terminated.
   Returns 1 when all of it fitted, 0 when it was cut. */
int CopyBounded(char *buffer, size_t size, const char *text);

/* Appends text to the terminated buffer of size bytes; 1, or 0 when cut. */
int AppendBounded(char *buffer, size_t size, const char *text);

#endif
