/*
 * Block headers of the QEL archive and the locator that finds the archive in
 * the executable. Every field is assembled from little-endian bytes.
 */
#ifndef QEL_ARCHIVE_HEADERS_H
#define QEL_ARCHIVE_HEADERS_H

#include <stdint.h>

/* The bytes after the first 7 that the locator searches for an appended
   archive: it is found when it starts at offset 131,068 at most. Only a
   sanitizer build sets another window (its module is far bigger, and its
   end-to-end tests must still append archives to it); the shipped module
   never does. */
#ifndef QEL_SCAN_WINDOW
#define QEL_SCAN_WINDOW 0x1FFFF
#endif

enum {
    BLOCK_MAIN = 0x73,
    BLOCK_FILE = 0x74,
    BLOCK_COMMENT = 0x75,
    /* the UTF-8 name of the next file header (docs/FORMAT.md, 1.14) */
    BLOCK_NAME = 0x7C,
    NAME_BLOCK_HEADER_SIZE = 7,
    BLOCK_WIDE_FILE = 0x7D, /* a file header with 64-bit sizes, or more of its data */

    MAIN_VOLUME = 0x0001,
    MAIN_HAS_COMMENT = 0x0002,
    MAIN_LOCKED = 0x0004,      /* read, no effect */
    MAIN_SOLID = 0x0008,
    MAIN_AUTHENTICITY = 0x0020, /* read, no effect */
    MAIN_HAS_RECORD = 0x0040,   /* an integrity record follows: its absence is damage */

    BLOCK_HAS_DATA = 0x8000,

    MARKER_SIZE = 7,
    MAIN_HEADER_SIZE = 13,
    COMMENT_HEADER_SIZE = 13,
    FILE_HEADER_SIZE = 32,
    WIDE_HEADER_SIZE = 44,   /* of block 0x7D before the name */
    DATA_BLOCK_SIZE = 11,    /* of block 0x7D carrying only more data */
    WIDE_DATA_BLOCK = 0x4000, /* block 0x7D flag: only more of the wide entry's data */

    SCAN_WINDOW = QEL_SCAN_WINDOW,
    SCAN_BUFFER_SIZE = SCAN_WINDOW + 1,
    /* the last start of an archive whose ten tested bytes lie in the window */
    LAST_ARCHIVE_OFFSET = MARKER_SIZE + SCAN_WINDOW - 10,
};

/* "Qel!" 0x1A 0x07 0x00 */
extern const uint8_t ArchiveMarker[MARKER_SIZE + 3];

struct MainHeader {
    uint16_t headerCrc;
    uint8_t blockType;
    uint16_t flags;
    uint16_t headerSize;
    uint16_t reserved1;
    uint32_t reserved2;
};

struct CommentHeader {
    uint16_t headerCrc;
    uint8_t blockType;
    uint16_t flags;
    uint16_t headerSize;
    uint16_t unpackedSize;
    uint8_t unpackVersion;
    uint8_t method;
    uint16_t commentCrc;
};

extern MainHeader mainHeader;
extern CommentHeader commentHeader;

extern int32_t archiveOffset;       /* stream position of the marker */
extern int solidArchive;            /* main-header flag 0x0008 */
extern int archiveHasComment;       /* main-header flag 0x0002 */
extern int32_t mainHeaderBytesRead; /* always 13 after a successful locate */
extern uint32_t headerCheck;        /* running CRC of the header last read */

/* Scan buffer of the locator. Null except while it searches. */
extern uint8_t *scanBuffer;

/* Reads a main (0x73, 13 bytes), file (0x74, 32 bytes, into the EntryState)
   or comment (0x75, 13 bytes) header; returns the bytes read. */
int32_t ReadHeader(int type);

/* 0: no archive; 1 marker at the start; 2 a volume; 3 found by the scan. */
int LocateArchive();

#endif
