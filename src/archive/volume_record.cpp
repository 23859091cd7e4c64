#include "archive/volume_record.h"

#include "archive/headers.h"
#include "archive/stream.h"
#include "integrity/crc.h"
#include "run/host.h"

enum { CHECK_CHUNK = 0x2000 };

int volumeRecord;
uint32_t recordedLength;
uint32_t recordedCrc;
int32_t recordEnd;
int32_t archiveEnd;

static uint32_t Get32(const uint8_t *p)
{
    return p[0] + 256u * p[1] + 65536u * p[2] + 16777216u * p[3];
}

/*
 * Record layout, offset and size: 0/2 headerCrc (low 16 bits of the
 * complemented CRC-32 of bytes 2 to headerSize - 1), 2/1 blockType 0x7B,
 * 3/2 flags 0, 5/2 headerSize (15, or more for fields to come), 7/4 the
 * volume's length from the marker, 11/4 the CRC-32 of the bytes after the
 * record.
 */
void ReadVolumeRecord()
{
    uint8_t b[INTEGRITY_RECORD_SIZE];
    long here = ftell(ArchiveStream);
    int32_t length = StreamLength(ArchiveStream);
    int32_t at = archiveOffset + MARKER_SIZE + mainHeader.headerSize;
    volumeRecord = RECORD_NONE;
    archiveEnd = length;
    /* the main header (its comment) runs past the file: it is cut */
    if (at > length) {
        volumeRecord = RECORD_DAMAGED;
        return;
    }
    SeekStream(ArchiveStream, at, SEEK_FROM_START);
    int32_t got = ReadBytes(ArchiveStream, b, INTEGRITY_RECORD_SIZE);
    /* a record cut short proves the volume cut */
    if (got >= 3 && got < INTEGRITY_RECORD_SIZE && b[2] == BLOCK_INTEGRITY)
        volumeRecord = RECORD_DAMAGED;
    if (got == INTEGRITY_RECORD_SIZE && b[2] == BLOCK_INTEGRITY) {
        uint16_t size = (uint16_t)(b[5] + 256 * b[6]);
        uint32_t check = UpdateCrc(0xFFFFFFFFu, b + 2, INTEGRITY_RECORD_SIZE - 2);
        /* fields a later writer may add are covered by the check too */
        for (int32_t i = INTEGRITY_RECORD_SIZE; i < size; i++) {
            uint8_t extra;
            if (ReadBytes(ArchiveStream, &extra, 1) != 1)
                break;
            check = UpdateCrc(check, &extra, 1);
        }
        volumeRecord = RECORD_DAMAGED;
        if (size >= INTEGRITY_RECORD_SIZE && (uint16_t)~check == (uint16_t)(b[0] + 256 * b[1])) {
            volumeRecord = RECORD_PRESENT;
            recordedLength = Get32(b + 7);
            recordedCrc = Get32(b + 11);
            recordEnd = at + size;
            if (recordedLength <= (uint32_t)(length - archiveOffset))
                archiveEnd = archiveOffset + (int32_t)recordedLength;
        }
    }
    SeekStream(ArchiveStream, (int32_t)here, SEEK_FROM_START);
}

int VolumeIntact()
{
    if (volumeRecord == RECORD_NONE)
        return 1;
    if (volumeRecord == RECORD_DAMAGED)
        return 0;
    int32_t end = archiveOffset + (int32_t)recordedLength;
    if (recordedLength > 0x7FFFFFFFu - (uint32_t)archiveOffset || end < recordEnd ||
        StreamLength(ArchiveStream) < end)
        return 0;
    long here = ftell(ArchiveStream);
    uint8_t buffer[CHECK_CHUNK];
    uint32_t crc = 0xFFFFFFFFu;
    FoldCrcRoutine *fold = LongCheckCrc();
    SeekStream(ArchiveStream, recordEnd, SEEK_FROM_START);
    int32_t left = end - recordEnd;
    while (left > 0) {
        int32_t chunk = left < CHECK_CHUNK ? left : CHECK_CHUNK;
        if (ReadBytes(ArchiveStream, buffer, chunk) != chunk)
            break;
        crc = fold(crc, buffer, (uint32_t)chunk);
        left -= chunk;
    }
    SeekStream(ArchiveStream, (int32_t)here, SEEK_FROM_START);
    return left == 0 && ~crc == recordedCrc;
}
