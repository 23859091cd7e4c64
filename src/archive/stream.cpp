#include "archive/stream.h"

#include "run/fatal.h"

FILE *ArchiveStream;

int32_t ReadBytes(FILE *stream, void *buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    return (int32_t)fread(buffer, 1, (size_t)count, stream);
}

/* A stream that is gone (a failed volume change) is left alone. A seek to
   where the stream already is (the next header after an entry's data) keeps
   what the stream has buffered; one past the end still clears the end. */
void SeekStream(FILE *stream, int32_t offset, int origin)
{
    if (!stream)
        return;
    if (origin == SEEK_SET && !feof(stream) && ftell(stream) == (long)offset)
        return;
    fseek(stream, offset, origin);
}

int32_t StreamLength(FILE *stream)
{
    long here = ftell(stream);
    long length;
    fseek(stream, 0, SEEK_END);
    length = ftell(stream);
    fseek(stream, here, SEEK_SET);
    return (int32_t)length;
}

void CloseStream(FILE *stream)
{
    if (stream && fclose(stream) != 0)
        FatalExit(MESSAGE_CLOSE_FAILED, EXIT_DAMAGED);
}
