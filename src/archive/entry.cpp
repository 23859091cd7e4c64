#include "archive/entry.h"

#include <string.h>

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "integrity/crc.h"
#include "unpack/packed_stream.h"
#include "platform/platform.h"
#include "platform/common/ascii_case.h"
#include "platform/common/text_form.h"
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

/* The most bytes of a name block's UTF-8 name: 259 characters of four. */
enum { NAME_BLOCK_MOST = 4 * ENTRY_NAME_MAX };

/*
 * The name of the name block at entryState.blockStart (type 0x7C), for the
 * file header that follows: its length, its UTF-8 in name (NAME_BLOCK_MOST
 * + 1 bytes), or -1 when the block fails its check, holds no name, too
 * long a one or one that is not UTF-8, which is damage.
 */
static int32_t TakeNameBlock(char *name)
{
    uint8_t header[NAME_BLOCK_HEADER_SIZE + NAME_BLOCK_MOST];
    int32_t size = entryState.headerSize;
    if (size <= NAME_BLOCK_HEADER_SIZE || size > (int32_t)sizeof header)
        return -1;
    SeekStream(ArchiveStream, entryState.blockStart + 2, SEEK_FROM_START);
    if (ReadBytes(ArchiveStream, header + 2, size - 2) != size - 2 ||
        (uint16_t)~UpdateCrc(0xFFFFFFFFu, header + 2, (uint32_t)(size - 2)) != entryState.headerCrc)
        return -1;
    int32_t length = size - NAME_BLOCK_HEADER_SIZE;
    memcpy(name, header + NAME_BLOCK_HEADER_SIZE, (size_t)length);
    name[length] = 0;
    return IsUtf8(name, (size_t)length) ? length : -1;
}

/*
 * A control character (a NUL, a new line, an escape; in UTF-8 also those
 * from U+0080 to U+009F) would reach the disk, a log or a terminal as it
 * is, and a NUL would cut the name: each becomes a question mark, which no
 * name may hold, so the entry is refused and shown as ls shows such names.
 * Returns the name's new length.
 */
static int32_t MarkControlCharacters(char *name, int32_t length, int utf8)
{
    int32_t out = 0;
    for (int32_t i = 0; i < length; i++) {
        uint8_t c = (uint8_t)name[i];
        if (utf8 && c == 0xC2 && i + 1 < length && (uint8_t)name[i + 1] < 0xA0)
            i++, c = 0;
        name[out++] = c < 0x20 || c == 0x7F ? '?' : (char)c;
    }
    return out;
}

int NextDataBlock()
{
    /* block 0x7D, flags 0xC000 (a data area, only more of the entry's data),
       a header of 11 bytes */
    static const uint8_t shape[5] = {BLOCK_WIDE_FILE, 0x00, 0xC0, DATA_BLOCK_SIZE, 0};
    uint8_t b[DATA_BLOCK_SIZE] = {0};
    uint64_t after = packedStream.packedAfter;
    int32_t got = ReadBytes(ArchiveStream, b, DATA_BLOCK_SIZE);
    /* 1 byte at least, and no more than the part has left */
    uint32_t size = b[7] + 256u * b[8] + 65536u * b[9] + 16777216u * b[10];
    if (got != DATA_BLOCK_SIZE || memcmp(b + 2, shape, sizeof shape) != 0 ||
        (uint16_t)~UpdateCrc(0xFFFFFFFFu, b + 2, DATA_BLOCK_SIZE - 2) != b[0] + 256 * b[1] ||
        after < DATA_BLOCK_SIZE || (uint64_t)size - 1 >= after - DATA_BLOCK_SIZE) {
        /* the entry's data ends here, short */
        ReportDamage(got != DATA_BLOCK_SIZE ? DIALOG_TRUNCATED : DIALOG_HEADER_ERROR);
        return 0;
    }
    packedStream.packedLeft = size;
    packedStream.packedAfter = after - DATA_BLOCK_SIZE - size;
    return 1;
}

int32_t ReadFileHeader()
{
    /* kept, so that the end of the walk leaves the record's fixed fields as
       the previous entry had them */
    FileHeader kept = entryState;
    /* the name a name block gives the next file header, or -1 */
    char given[NAME_BLOCK_MOST + 1];
    int32_t givenLength = -1;
    int32_t n;
    for (;;) {
        ArchivePos previousNext = entryState.nextBlockPos;
        entryState.blockStart = TellStream(ArchiveStream);
        /* a volume with a record ends where the record says */
        n = entryState.blockStart < archiveEnd ? ReadHeader(BLOCK_FILE) : 0;
        /* (none read: past the end, where the difference is negative) */
        if (n > 0 && n > archiveEnd - entryState.blockStart)
            n = (int32_t)(archiveEnd - entryState.blockStart);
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
        /* (a wide entry's packed size counts the headers of its blocks of
           data too: the part ends there as well) */
        entryState.nextBlockPos = entryState.blockStart + entryState.headerSize;
        if (entryState.flags & BLOCK_HAS_DATA)
            entryState.nextBlockPos = (ArchivePos)((uint64_t)entryState.nextBlockPos + entryState.packedSize);
        if (entryState.nextBlockPos <= entryState.blockStart) {
            ReportDamage(DIALOG_HEADER_ERROR);
            return 0;
        }
        if (entryState.blockType == BLOCK_FILE ||
            (entryState.blockType == BLOCK_WIDE_FILE && !(entryState.flags & WIDE_DATA_BLOCK)))
            break;
        if (entryState.blockType == BLOCK_NAME) {
            givenLength = TakeNameBlock(given);
            if (givenLength < 0)
                ReportDamage(DIALOG_HEADER_ERROR);
        } else if (!UnknownBlockIntact()) {
            ReportDamage(DIALOG_HEADER_ERROR);
        }
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
    if (entryState.nameSize >= ENTRY_NAME_MAX)
        entryState.nameSize = ENTRY_NAME_MAX;
    char stored[ENTRY_NAME_MAX + 1];
    int32_t got = ReadBytes(ArchiveStream, stored, entryState.nameSize);
    memset(stored + (got > 0 ? got : 0), 0, (size_t)(entryState.nameSize - (got > 0 ? got : 0)) + 1);
    headerCheck = UpdateCrc(headerCheck, stored, entryState.nameSize);
    /* the name block's name, else the header's own in code page 437, in the
       module's text form before anything (a damage report too) names it */
    int utf8 = givenLength >= 0;
    char *name = utf8 ? given : stored;
    int32_t length = MarkControlCharacters(name, utf8 ? givenLength : got > 0 ? got : 0, utf8);
    if (PlatformConvertText(utf8 ? CP_UTF8 : OEM_NAME_CODE_PAGE, name, length, entryState.entryName,
                            sizeof entryState.entryName) < 0)
        entryState.entryName[0] = 0;
    if ((uint16_t)~headerCheck != entryState.headerCrc)
        ReportDamage(DIALOG_HEADER_ERROR);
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
