#include "archive/volume_record.h"

#include "archive/headers.h"
#include "archive/stream.h"
#include "integrity/crc.h"
#include "run/host.h"

enum { CHECK_CHUNK = 0x2000 };

int volumeRecord;
uint32_t recordedLength;
uint32_t recordedCrc;
int64_t recordStart;
int64_t recordEnd;
int recordCoversStart;
uint32_t recordedStartCrc;
int recordCoversResource;
uint32_t recordedResourceCrc;
int64_t archiveEnd;

static uint32_t Get32(const uint8_t *p)
{
    return p[0] + 256u * p[1] + 65536u * p[2] + 16777216u * p[3];
}

/* The CRC-32 of the stream's bytes from from to end (file positions),
   complemented as the format stores it, into *crc; 0 when they cannot all
   be read. */
static int StreamCrc(ArchivePos from, ArchivePos end, uint32_t *crc)
{
    uint8_t buffer[CHECK_CHUNK];
    uint32_t running = 0xFFFFFFFFu;
    FoldCrcRoutine *fold = LongCheckCrc();
    SeekStream(ArchiveStream, from, SEEK_FROM_START);
    /* a volume with a record is below 4 GiB */
    for (uint32_t left = (uint32_t)(end - from); left > 0;) {
        int32_t chunk = left < CHECK_CHUNK ? (int32_t)left : CHECK_CHUNK;
        if (ReadBytes(ArchiveStream, buffer, chunk) != chunk)
            return 0;
        running = fold(running, buffer, (uint32_t)chunk);
        left -= chunk;
    }
    *crc = ~running;
    return 1;
}

/*
 * Record layout, offset and size: 0/2 headerCrc (low 16 bits of the
 * complemented CRC-32 of bytes 2 to headerSize - 1), 2/1 blockType 0x7B,
 * 3/2 flags (0x0001: the script resource's CRC-32 is given), 5/2
 * headerSize, 7/4 the volume's length from the marker, 11/4 the CRC-32 of
 * the bytes after the record; from headerSize 23 on also 15/4 the CRC-32
 * of the bytes from the marker to the record and 19/4 the script
 * resource's. A shorter record (15, an earlier writer's) proves only the
 * bytes after it; fields beyond the known ones are covered by the check.
 */
void ReadVolumeRecord()
{
    uint8_t b[INTEGRITY_RECORD_SIZE] = {0};
    ArchivePos here = TellStream(ArchiveStream);
    ArchivePos length = StreamLength(ArchiveStream);
    ArchivePos at = archiveOffset + MARKER_SIZE + mainHeader.headerSize;
    recordStart = at;
    archiveEnd = length;
    recordCoversStart = 0;
    recordCoversResource = 0;
    SeekStream(ArchiveStream, at, SEEK_FROM_START);
    if (at <= length)
        ReadBytes(ArchiveStream, b, INTEGRITY_RECORD_SIZE);
    int32_t size = b[5] + 256 * b[6];
    uint32_t check;
    /* a main header (its comment) that runs past the file, a record that is
       announced and missing (cut right after the comment, or its type hit),
       cut short or failing its check: the volume is damaged */
    volumeRecord = at > length || b[2] == BLOCK_INTEGRITY || (mainHeader.flags & MAIN_HAS_RECORD) ? RECORD_DAMAGED
                                                                                                  : RECORD_NONE;
    if (b[2] == BLOCK_INTEGRITY && size >= INTEGRITY_RECORD_SHORT && size <= length - at &&
        StreamCrc(at + 2, at + size, &check) && (uint16_t)check == (uint16_t)(b[0] + 256 * b[1])) {
        volumeRecord = RECORD_PRESENT;
        recordedLength = Get32(b + 7);
        recordedCrc = Get32(b + 11);
        recordCoversStart = size >= INTEGRITY_RECORD_SIZE;
        recordedStartCrc = Get32(b + 15);
        recordCoversResource = recordCoversStart && (b[3] & RECORD_SCRIPT_RESOURCE);
        recordedResourceCrc = Get32(b + 19);
        recordEnd = at + size;
        if (recordedLength <= length - archiveOffset)
            archiveEnd = archiveOffset + (ArchivePos)recordedLength;
    }
    SeekStream(ArchiveStream, here, SEEK_FROM_START);
}

int VolumeIntact()
{
    if (volumeRecord != RECORD_PRESENT)
        return volumeRecord == RECORD_NONE;
    ArchivePos end = archiveOffset + (ArchivePos)recordedLength;
    if (end < recordEnd || StreamLength(ArchiveStream) < end)
        return 0;
    ArchivePos here = TellStream(ArchiveStream);
    uint32_t before = recordedStartCrc, after;
    int intact = (!recordCoversStart || StreamCrc(archiveOffset, recordStart, &before)) &&
                 StreamCrc(recordEnd, end, &after) && before == recordedStartCrc && after == recordedCrc;
    SeekStream(ArchiveStream, here, SEEK_FROM_START);
    return intact;
}
