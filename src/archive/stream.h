/*
 * The archive stream and the thin stream operations of the archive container.
 * File positions are 64-bit: an archive may be larger than 2 GiB.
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

/* A position in the archive's file. */
typedef int64_t ArchivePos;

/* Moves the position; callers do not test the result. */
void SeekStream(FILE *stream, ArchivePos offset, int origin);

/* The position, or -1. */
ArchivePos TellStream(FILE *stream);

/* Length of the stream; the position is left where it was. */
ArchivePos StreamLength(FILE *stream);

/* Closes a stream (nothing for null); a failed close ends the run with exit code 2. */
void CloseStream(FILE *stream);

#endif
