/*
 * The path between the archive and the decoders: packed bytes in (counted,
 * continued across volumes, deciphered in 16-byte blocks), produced bytes out
 * (to the output file, nowhere, or memory) with their CRC-32.
 */
#ifndef QEL_UNPACK_PACKED_STREAM_H
#define QEL_UNPACK_PACKED_STREAM_H

#include <stdint.h>
#include <stdio.h>

enum {
    OUTPUT_FILE = 0,
    OUTPUT_DISCARD = 1,
    OUTPUT_MEMORY = 2,

    WINDOW_SIZE = 0x100000,
    WINDOW_MASK = 0xFFFFF,
    INPUT_BUFFER_SIZE = 0x2000,
    FIRST_FILL_SIZE = 0x2000,
    REFILL_SIZE = 0x1FE0,
    REFILL_KEEP = 32,
    STORED_CHUNK_SIZE = 0x7F00,
    MAX_MATCH_LENGTH = 270,
};

struct PackedStream {
    FILE *input;          /* the archive stream; null once it is gone */
    const uint8_t *inputMemory; /* packed bytes in memory instead (the module's own resources) */
    uint32_t packedLeft;  /* in the current block */
    uint64_t packedAfter; /* in the blocks of data after it, in this volume (a wide entry's) */
    /* Reads the header of the next such block and sets packedLeft (the
       archive reader's NextDataBlock); 0 when it is not there. */
    int (*openNextBlock)();
    int continuesInNextVolume;
    /* Opens the next volume and points input at the entry's part there
       (the archive reader's OpenNextVolume); returns only on success. */
    int (*openNextVolume)();
    /* Tells the user that a write failed: ANSWER_RETRY to try again, else
       the file is given up (the extraction's failure report). */
    int (*reportWriteFailure)();
    int encrypted;
    uint64_t unpackedSize; /* of the entry (the decoder counts it down in rounds) */
    int32_t unpackedLeft;  /* the decoder's count within its round */
    FILE *output;
    int outputMode;
    uint64_t outputLeft; /* file and discard modes: bytes the entry still has */
    int writeFailed;     /* a write was given up: the file is not kept */
    int skipCrc;
    uint32_t dataCrc;
    uint8_t *lastOutput;
    uint32_t lastOutputSize;
};

extern PackedStream packedStream;

/* The run's 1 MiB window, allocated once: the decoder's (UnpackEntry is
   given it), the stored copy's transfer buffer and the comment's place. */
extern uint8_t *UnpackWindow;

int32_t ReadPacked(uint8_t *buffer, uint32_t size);

/*
 * Unpacks a compressed stream of size packed bytes, from input (at its
 * position) or from memory, into the window, a fresh non-solid stream of
 * unpackedSize bytes. 1 when that many came; they are then the last output
 * (lastOutput), their CRC-32 the stream's dataCrc.
 */
int UnpackIntoWindow(FILE *input, const uint8_t *memory, uint32_t size, uint32_t unpackedSize);

/*
 * Unpacks a compressed stream of size packed bytes in memory into the
 * window (a fresh, non-solid stream), expecting unpackedSize bytes with the
 * CRC-32 crc. Returns the unpacked bytes (in the window, until the next use
 * of the decoder), or null when they are not as expected.
 */
const uint8_t *UnpackMemory(const uint8_t *packed, uint32_t size, uint32_t unpackedSize, uint32_t crc);
uint32_t WriteOutput(uint8_t *buffer, uint32_t size);
uint32_t WriteFileOrRetry(FILE *file, const uint8_t *buffer, uint32_t size);
void CopyStoredEntry();
void RefillInput(int first);
void FlushWindow();

#endif

