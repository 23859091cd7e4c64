#include "archive/stream.h"

#include "platform/platform.h"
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
   what the stream has buffered; one past the end still clears the end. A
   stream that cannot go past its end (one in memory) is left at its end. */
void SeekStream(FILE *stream, ArchivePos offset, int origin)
{
    if (!stream)
        return;
    if (origin == SEEK_SET && !feof(stream) && PlatformTell(stream) == offset)
        return;
    if (PlatformSeek(stream, offset, origin) != 0 && origin == SEEK_SET)
        PlatformSeek(stream, PlatformFileLength(stream), SEEK_SET);
}

ArchivePos TellStream(FILE *stream)
{
    return PlatformTell(stream);
}

ArchivePos StreamLength(FILE *stream)
{
    return PlatformFileLength(stream);
}

void CloseStream(FILE *stream)
{
    if (stream && fclose(stream) != 0)
        FatalExit(MESSAGE_CLOSE_FAILED, EXIT_DAMAGED);
}
