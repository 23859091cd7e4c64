/*
 * File headers and the EntryState, the one record of the current entry.
 */
#ifndef QEL_ARCHIVE_ENTRY_H
#define QEL_ARCHIVE_ENTRY_H

#include <stdint.h>
#include <stdio.h>

#include "archive/stream.h"

enum {
    ENTRY_CONTINUED_FROM = 0x0001, /* continues from the previous volume */
    ENTRY_CONTINUES = 0x0002,      /* continues in the next volume */
    ENTRY_ENCRYPTED = 0x0004,
    ENTRY_SOLID = 0x0010,
    ENTRY_DIRECTORY_BITS = 0x00E0,

    ATTRIBUTE_READONLY = 0x01,
    ATTRIBUTE_VOLUME_LABEL = 0x08,
    ATTRIBUTE_DIRECTORY = 0x10,
    ATTRIBUTE_ARCHIVE = 0x20,

    ENTRY_NAME_MAX = 259, /* bytes of a name as a file header holds it */
    /* a name in the module's text form: 259 characters of up to four bytes */
    ENTRY_NAME_SIZE = 4 * ENTRY_NAME_MAX + 4,
    UNPACK_VERSION = 20,
    METHOD_STORED = 0x30,
    METHOD_FASTEST = 0x31,
    METHOD_BEST = 0x35,
};

/* The fixed part of a file header, as read (block 0x74, or a wide one). */
struct FileHeader {
    uint16_t headerCrc;
    uint8_t blockType;
    uint16_t flags;
    uint16_t headerSize;
    uint64_t packedSize;   /* of the part in this volume (a wide one's with its blocks' headers) */
    uint64_t unpackedSize;
    uint8_t hostSystem;
    uint32_t fileCrc;
    uint32_t fileTime;
    uint8_t unpackVersion;
    uint8_t method;
    uint16_t nameSize;
    uint32_t attributes;
};

/* The current entry: its header's fields, its name (in the module's text
   form, converted from the archive's code page 437) and where it lies. */
struct EntryState : FileHeader {
    uint32_t firstData; /* of the packed data, the bytes in the header's own block */
    char entryName[ENTRY_NAME_SIZE];
    ArchivePos blockStart;
    ArchivePos nextBlockPos; /* after the part's data */
};

extern EntryState entryState;

/* Build-time name case: 0 as stored, 1 upper case, 2 lower case. */
extern const int nameCase;

/* Walks to the next file header; positive count, or 0 at the end. */
int32_t ReadFileHeader();

/* Reads the header of the next block of a wide entry's data at the stream
   position and counts its bytes into the packed stream's: those in the
   block, the part's after it. 0 when it is not there (damage). */
int NextDataBlock();

void NormaliseAttributes();
int IsDirectoryAttribute(uint32_t attributes);
int IsVolumeLabelAttribute(uint32_t attributes);

int FileExists(const char *path);

#endif
