/*
 * The archive stream and the thin stream operations of the archive container.
 * File positions are signed 32-bit values.
 */
#ifndef QEL_ARCHIVE_STREAM_H
#define QEL_ARCHIVE_STREAM_H

#include <stdint.h>
#include <stdio.h>

/* The one open archive file: the executable, later each further volume. */
extern FILE *ArchiveStream;

enum { SEEK_FROM_START = SEEK_SET, SEEK_FROM_HERE = SEEK_CUR, SEEK_FROM_END = SEEK_END };

/* Bytes actually read (fewer at the end of the file or on error). */
int32_t ReadBytes(FILE *stream, void *buffer, int32_t count);

/* Moves the position; callers do not test the result. */
void SeekStream(FILE *stream, int32_t offset, int origin);

/* Length of the stream; the position is left where it was. */
int32_t StreamLength(FILE *stream);

/* Closes a stream (nothing for null); a failed close ends the run with exit code 2. */
void CloseStream(FILE *stream);

#endif
