/*
 * Byte layout of what the archive writer emits: the marker, the main header
 * with its embedded comment block, and file headers, each with its 16-bit
 * check value. Integers are written little-endian, byte by byte.
 */
#ifndef QEL_PACK_ARCHIVE_FORMAT_H
#define QEL_PACK_ARCHIVE_FORMAT_H

#include <cstdint>
#include <string>
#include <vector>

#include "archive/headers.h"

namespace qel {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t HostDos = 0;            /* attributes are DOS attribute bits */
constexpr uint8_t UnpackVersion = 20;
constexpr uint8_t MethodStored = 0x30;
constexpr uint16_t FlagHasData = 0x8000;  /* packedSize follows and counts as data */
constexpr size_t MaxNameSize = 259;       /* what readers keep of a name, and its characters */
constexpr size_t MaxNameBlockSize = 4 * MaxNameSize; /* the UTF-8 bytes a name block holds at most */
constexpr size_t MaxCommentSize = 0xFFFF - 13 - 13; /* both header sizes are 16-bit */
/* The module looks for its archive no further than this offset of its own
   file, so an installer's module may be at most this long. */
constexpr long MaxModuleSize = LAST_ARCHIVE_OFFSET;

/* Sizes from which an entry needs the wide form (block 0x7D): readers
   count sizes and positions in signed 32-bit values otherwise. */
constexpr uint64_t NarrowMost = 0x7FFFFFFF;
/* The most packed data our writer puts in one block of a wide entry. */
constexpr uint64_t WideDataMost = 1u << 30;

/* The fields of one file header. */
struct FileHeaderFields {
    bool wide = false; /* block 0x7D with 64-bit sizes, rather than 0x74 */
    uint16_t flags = FlagHasData;
    uint64_t packedSize = 0;  /* of the part in this volume; a wide one's counts the headers of its blocks of data */
    uint64_t unpackedSize = 0;
    uint8_t hostSystem = HostDos;
    uint32_t fileCrc = 0;     /* complemented CRC-32 of the unpacked data */
    uint32_t fileTime = 0;    /* DOS date (high 16 bits) and time (low 16 bits) */
    uint8_t unpackVersion = UnpackVersion;
    uint8_t method = MethodStored;
    uint32_t attributes = 0;
    std::string name;         /* UTF-8, backslash separators, at most MaxNameSize characters */
};

void Put16(Bytes &out, uint32_t value);
void Put32(Bytes &out, uint32_t value);
void Put64(Bytes &out, uint64_t value);

/* Low 16 bits of the complemented CRC-32 over header[2..end): the header check. */
uint16_t HeaderCheck(const uint8_t *header, size_t size);

/* The 7 marker bytes. */
Bytes BuildMarker();

/* The main header (flags as given, plus 0x0002 when comment is not empty)
   followed by the comment block inside its headerSize: the comment stored,
   or with a compressed method, packed (its compressed form; the sizes and
   the check value are the comment's own).
   Assumption: comment.size() <= MaxCommentSize, packed no longer. */
Bytes BuildMainHeader(uint16_t flags, const Bytes &comment, const Bytes &packed = Bytes(),
                      uint8_t method = MethodStored);

/* A complete file header with its check value, its name in code page 437,
   after the name block with the UTF-8 name when that page cannot hold it
   (docs/FORMAT.md, 1.14): what a reader takes as one entry's header. It is
   block 0x74, or when fields.wide block 0x7D whose own data area holds
   dataSize bytes (the first of its packedSize).
   Assumption: the name is one ArchiveName made; a narrow header's sizes
   are at most NarrowMost. */
Bytes BuildFileHeader(const FileHeaderFields &fields, uint64_t dataSize);

/* Block 0x7D carrying the next dataSize bytes of a wide entry's data. */
Bytes BuildDataBlock(uint32_t dataSize);

/* What the integrity record (block 0x7B, after the main header) proves. */
struct RecordFields {
    uint32_t volumeLength = 0; /* from the marker's first byte to the volume's last */
    uint32_t crcAfter = 0;     /* CRC-32 of every byte after the record */
    uint32_t crcBefore = 0;    /* CRC-32 of every byte from the marker to the record */
    bool coversResource = false; /* the installer runs its module's script resource */
    uint32_t resourceCrc = 0;  /* CRC-32 of that resource */
};

/* The record, INTEGRITY_RECORD_SIZE bytes with its check value. */
Bytes BuildIntegrityRecord(const RecordFields &fields);

/* Complemented CRC-32 of data, as file headers store it. */
uint32_t DataCrc(const uint8_t *data, size_t size);

} // namespace qel

#endif
