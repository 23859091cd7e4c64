#include "archive/entry.h"

#include <string.h>

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "integrity/crc.h"
#include "platform/platform.h"
#include "platform/common/ascii_case.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"

EntryState entryState;
const int nameCase = 0;

/* The code page of names in file headers: the DOS OEM set. */
enum { OEM_NAME_CODE_PAGE = 437 };

static uint32_t DirectoryOrFile()
{
    return (entryState.flags & ENTRY_DIRECTORY_BITS) == ENTRY_DIRECTORY_BITS ? ATTRIBUTE_DIRECTORY : ATTRIBUTE_ARCHIVE;
}

static void ApplyNameCase(char *name)
{
    for (char *p = name; *p; p++) {
        if (nameCase == 1)
            *p = UpperAscii(*p);
        else if (nameCase == 2)
            *p = LowerAscii(*p);
    }
}

/*
 * 1 when the header of the block at entryState.blockStart, of a type this
 * reader does not know, holds its check value: its 16-bit check covers the
 * header from offset 2, as for the known types. A block whose check fails
 * may be a damaged file header, so it is damage rather than something to
 * pass over quietly.
 */
static int UnknownBlockIntact()
{
    uint8_t buffer[256];
    uint32_t check = 0xFFFFFFFFu;
    int32_t at = 2;
    SeekStream(ArchiveStream, entryState.blockStart + 2, SEEK_FROM_START);
    while (at < entryState.headerSize) {
        int32_t chunk = entryState.headerSize - at;
        if (chunk > (int32_t)sizeof buffer)
            chunk = (int32_t)sizeof buffer;
        if (ReadBytes(ArchiveStream, buffer, chunk) != chunk)
            return 0;
        check = UpdateCrc(check, buffer, (uint32_t)chunk);
        at += chunk;
    }
    return (uint16_t)~check == entryState.headerCrc;
}

int32_t ReadFileHeader()
{
    /* kept, so that the end of the walk leaves the record's fixed fields as
       the previous entry had them */
    FileHeader kept = entryState;
    int32_t n;
    for (;;) {
        int32_t previousNext = entryState.nextBlockPos;
        entryState.blockStart = (int32_t)ftell(ArchiveStream);
        /* a volume with a record ends where the record says */
        n = entryState.blockStart < archiveEnd ? ReadHeader(BLOCK_FILE) : 0;
        if (n > archiveEnd - entryState.blockStart)
            n = archiveEnd - entryState.blockStart;
        if (n < 7) {
            /* the volume ends here; bytes too few for a header are damage too */
            if (archiveEnd < previousNext)
                ReportDamage(DIALOG_TRUNCATED);
            else if (n > 0)
                ReportDamage(DIALOG_HEADER_ERROR);
            static_cast<FileHeader &>(entryState) = kept;
            return 0;
        }
        if (entryState.headerSize < 7) {
            ReportDamage(DIALOG_HEADER_ERROR);
            return 0;
        }
        entryState.nextBlockPos = entryState.blockStart + entryState.headerSize;
        if (entryState.flags & BLOCK_HAS_DATA)
            entryState.nextBlockPos = (int32_t)((uint32_t)entryState.nextBlockPos + entryState.packedSize);
        if (entryState.nextBlockPos <= entryState.blockStart) {
            ReportDamage(DIALOG_HEADER_ERROR);
            return 0;
        }
        if (entryState.blockType == BLOCK_FILE)
            break;
        if (!UnknownBlockIntact())
            ReportDamage(DIALOG_HEADER_ERROR);
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
    if (entryState.nameSize >= ENTRY_NAME_MAX)
        entryState.nameSize = ENTRY_NAME_MAX;
    char stored[ENTRY_NAME_MAX + 1];
    int32_t got = ReadBytes(ArchiveStream, stored, entryState.nameSize);
    memset(stored + (got > 0 ? got : 0), 0, (size_t)(entryState.nameSize - (got > 0 ? got : 0)) + 1);
    headerCheck = UpdateCrc(headerCheck, stored, entryState.nameSize);
    /* in the module's text form before anything (a damage report too) names it */
    if (PlatformConvertText(OEM_NAME_CODE_PAGE, stored, entryState.nameSize, entryState.entryName,
                            sizeof entryState.entryName) < 0)
        entryState.entryName[0] = 0;
    if ((uint16_t)~headerCheck != entryState.headerCrc)
        ReportDamage(DIALOG_HEADER_ERROR);
    /* A control character (a NUL, a new line, an escape) would reach the
       disk, a log or a terminal as it is, and a NUL would cut the name:
       each becomes a question mark, which no name may hold, so the entry
       is refused and shown as ls shows such names. */
    for (int32_t i = 0; i < got; i++)
        if ((uint8_t)entryState.entryName[i] < 0x20 || entryState.entryName[i] == 0x7F)
            entryState.entryName[i] = '?';
    ApplyNameCase(entryState.entryName);
    n += entryState.nameSize;
    if (entryState.hostSystem > 3) {
        entryState.hostSystem = 0;
        entryState.attributes = DirectoryOrFile();
    }
    for (char *p = entryState.entryName; *p; p++)
        if (*p == '/')
            *p = '\\';
    return n;
}

void NormaliseAttributes()
{
    if (entryState.hostSystem >= 3)
        entryState.attributes = DirectoryOrFile();
}

int IsDirectoryAttribute(uint32_t attributes)
{
    return (attributes & ATTRIBUTE_DIRECTORY) != 0;
}

int IsVolumeLabelAttribute(uint32_t attributes)
{
    return (attributes & ATTRIBUTE_VOLUME_LABEL) != 0;
}

int FileExists(const char *path)
{
    return PlatformPathExists(path);
}
