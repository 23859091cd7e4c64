#include <stdlib.h>
#include <string.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "integrity/crc.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"

/* Three zero bytes after the marker: the module's own copy of it, which the
   scan of the module's file passes, can never look like a main header. */
const uint8_t ArchiveMarker[MARKER_SIZE + 3] = {'Q', 'e', 'l', '!', 0x1A, 0x07, 0x00, 0, 0, 0};

MainHeader mainHeader;
CommentHeader commentHeader;
int32_t archiveOffset;
int solidArchive;
int archiveHasComment;
int32_t mainHeaderBytesRead;
uint32_t headerCheck;
uint8_t *scanBuffer;

static int mainLocked;       /* flag 0x0004: read, no effect */
static int mainAuthenticity; /* flag 0x0020: read, no effect */

static uint16_t Get16(const uint8_t *p)
{
    return (uint16_t)(p[0] + 256 * p[1]);
}

static uint32_t Get32(const uint8_t *p)
{
    return p[0] + 256u * p[1] + 65536u * p[2] + 16777216u * p[3];
}

/*
 * Header layouts, offset and size:
 *   common  0/2 headerCrc, 2/1 blockType, 3/2 flags, 5/2 headerSize
 *   main    7/2 reserved, 9/4 reserved
 *   comment 7/2 unpackedSize, 9/1 unpackVersion, 10/1 method, 11/2 commentCrc
 *   file    7/4 packedSize, 11/4 unpackedSize, 15/1 hostSystem, 16/4 fileCrc,
 *           20/4 fileTime, 24/1 unpackVersion, 25/1 method, 26/2 nameSize,
 *           28/4 attributes
 *   wide    (0x7D without flag 0x4000) as file, but 7/4 is the data in
 *           this block; then 32/4 the high half of unpackedSize, 36/8
 *           packedSize (the part's data and the headers of the blocks of
 *           data that carry the rest of it)
 * Fields beyond a short read are undefined; callers test the count.
 */
int32_t ReadHeader(int type)
{
    uint8_t b[WIDE_HEADER_SIZE];
    int32_t size = type == BLOCK_FILE ? FILE_HEADER_SIZE : MAIN_HEADER_SIZE;
    int32_t n;
    memset(b, 0, sizeof b);
    n = ReadBytes(ArchiveStream, b, size);
    if (type == BLOCK_MAIN) {
        mainHeader.headerCrc = Get16(b);
        mainHeader.blockType = b[2];
        mainHeader.flags = Get16(b + 3);
        mainHeader.headerSize = Get16(b + 5);
        mainHeader.reserved1 = Get16(b + 7);
        mainHeader.reserved2 = Get32(b + 9);
    } else if (type == BLOCK_COMMENT) {
        commentHeader.headerCrc = Get16(b);
        commentHeader.blockType = b[2];
        commentHeader.flags = Get16(b + 3);
        commentHeader.headerSize = Get16(b + 5);
        commentHeader.unpackedSize = Get16(b + 7);
        commentHeader.unpackVersion = b[9];
        commentHeader.method = b[10];
        commentHeader.commentCrc = Get16(b + 11);
    } else {
        entryState.headerCrc = Get16(b);
        entryState.blockType = b[2];
        entryState.flags = Get16(b + 3);
        entryState.headerSize = Get16(b + 5);
        entryState.packedSize = entryState.firstData = Get32(b + 7);
        entryState.unpackedSize = Get32(b + 11);
        entryState.hostSystem = b[15];
        entryState.fileCrc = Get32(b + 16);
        entryState.fileTime = Get32(b + 20);
        entryState.unpackVersion = b[24];
        entryState.method = b[25];
        entryState.nameSize = Get16(b + 26);
        entryState.attributes = Get32(b + 28);
        /* the wide form: 64-bit sizes after those fields */
        if (b[2] == BLOCK_WIDE_FILE && !(entryState.flags & WIDE_DATA_BLOCK) && n == FILE_HEADER_SIZE) {
            n += ReadBytes(ArchiveStream, b + FILE_HEADER_SIZE, WIDE_HEADER_SIZE - FILE_HEADER_SIZE);
            size = WIDE_HEADER_SIZE;
            entryState.unpackedSize |= (uint64_t)Get32(b + 32) << 32;
            entryState.packedSize = Get32(b + 36) | (uint64_t)Get32(b + 40) << 32;
            if (entryState.firstData > entryState.packedSize)
                entryState.firstData = (uint32_t)entryState.packedSize;
        }
    }
    headerCheck = UpdateCrc(0xFFFFFFFFu, b + 2, (uint32_t)(size - 2));
    return n;
}

/*
 * Searches the window after the first 7 bytes for the marker followed, two
 * bytes on, by a main-header type. The whole window is read at once; only a
 * candidate whose ten tested bytes were all read can match.
 */
static int ScanForArchive()
{
    int32_t start;
    int32_t n;
    int result = 0;
    scanBuffer = (uint8_t *)malloc(SCAN_BUFFER_SIZE);
    if (!scanBuffer)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    start = (int32_t)ftell(ArchiveStream);
    n = ReadBytes(ArchiveStream, scanBuffer, SCAN_WINDOW);
    for (int32_t i = 0; i + 10 <= n; i++) {
        const uint8_t *hit = (const uint8_t *)memchr(scanBuffer + i, ArchiveMarker[0], (size_t)(n - 9 - i));
        if (!hit)
            break;
        i = (int32_t)(hit - scanBuffer);
        if (memcmp(hit + 1, ArchiveMarker + 1, MARKER_SIZE - 1) == 0 && hit[9] == BLOCK_MAIN) {
            uint8_t marker[MARKER_SIZE];
            archiveOffset = start + i;
            SeekStream(ArchiveStream, archiveOffset, SEEK_FROM_START);
            ReadBytes(ArchiveStream, marker, MARKER_SIZE);
            ReadHeader(BLOCK_MAIN);
            result = (mainHeader.flags & MAIN_VOLUME) ? 2 : 3;
            break;
        }
    }
    free(scanBuffer);
    scanBuffer = 0;
    return result;
}

int LocateArchive()
{
    uint8_t marker[MARKER_SIZE];
    int result;
    solidArchive = 0;
    archiveHasComment = 0;
    mainLocked = 0;
    mainAuthenticity = 0;
    archiveOffset = 0;
    if (ReadBytes(ArchiveStream, marker, MARKER_SIZE) < MARKER_SIZE)
        return 0;
    if (memcmp(marker, ArchiveMarker, MARKER_SIZE) == 0) {
        if (ReadHeader(BLOCK_MAIN) != MAIN_HEADER_SIZE)
            return 0;
        result = (mainHeader.flags & MAIN_VOLUME) ? 2 : 1;
    } else {
        result = ScanForArchive();
        if (!result)
            return 0;
    }
    mainHeaderBytesRead = MAIN_HEADER_SIZE;
    if ((uint16_t)~headerCheck != mainHeader.headerCrc)
        ReportDamage(DIALOG_HEADER_ERROR);
    solidArchive = (mainHeader.flags & MAIN_SOLID) != 0;
    archiveHasComment = (mainHeader.flags & MAIN_HAS_COMMENT) != 0;
    mainLocked = (mainHeader.flags & MAIN_LOCKED) != 0;
    mainAuthenticity = (mainHeader.flags & MAIN_AUTHENTICITY) != 0;
    ReadVolumeRecord();
    return result;
}
