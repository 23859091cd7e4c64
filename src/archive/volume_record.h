/*
 * The integrity record: a block after the main header (and its comment)
 * that proves a volume whole: its length from the marker, the CRC-32 of
 * every byte after the record and, in its longer form, of every byte
 * before it (the marker, the main header and the comment: the installer's
 * script) and of the installer module's script resource. Readers that do
 * not know the block pass over it. Its absence is normal (archives of other
 * writers) unless the main header announces it; its presence with a
 * mismatch is damage.
 */
#ifndef QEL_ARCHIVE_VOLUME_RECORD_H
#define QEL_ARCHIVE_VOLUME_RECORD_H

#include <stdint.h>

enum {
    BLOCK_INTEGRITY = 0x7B,
    INTEGRITY_RECORD_SHORT = 15, /* 7 common bytes, length, CRC-32 after */
    INTEGRITY_RECORD_SIZE = 23,  /* and the CRC-32 before, the script resource's */
    RECORD_SCRIPT_RESOURCE = 0x0001, /* record flag: the resource's CRC-32 is given */

    RECORD_NONE = 0,
    RECORD_PRESENT = 1,
    RECORD_DAMAGED = 2, /* the record fails its check, is cut, or is announced and missing */
};

/* What the locator found of the current volume's record (RECORD_*), and
   its fields when present. */
extern int volumeRecord;
extern uint32_t recordedLength; /* bytes from the marker's first to the volume's last */
extern uint32_t recordedCrc;    /* of the bytes after the record, to the volume's end */
extern int64_t recordStart;     /* stream position of the record */
extern int64_t recordEnd;       /* stream position just after the record */
extern int recordCoversStart;   /* the longer form: recordedStartCrc is given */
extern uint32_t recordedStartCrc; /* of the bytes from the marker to the record */
extern int recordCoversResource; /* record flag 0x0001: recordedResourceCrc is given */
extern uint32_t recordedResourceCrc; /* of the installer module's script resource */

/* Where the volume's blocks end: marker + recordedLength with a record
   (bytes appended after it, such as a signature, are no blocks), else the
   file's end. */
extern int64_t archiveEnd;

/* Reads the block after the main header when it is a record; the stream
   position is left as it was. The locator calls it. */
void ReadVolumeRecord();

/* 1 when the current volume has no record, or one whose length and CRCs
   hold (the volume is read once); 0 when it is damaged or cut. The stream
   position is left as it was. */
int VolumeIntact();

#endif
