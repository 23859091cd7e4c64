#include "unpack/packed_stream.h"

#include <errno.h>
#include <string.h>

#include "integrity/cipher.h"
#include "integrity/crc.h"
#include "unpack/decoder_state.h"
#include "unpack/lz_decoder.h"
#include "run/fatal.h"
#include "run/host.h"

PackedStream packedStream;
uint8_t *UnpackWindow;

/*
 * Reads up to size packed bytes of the current entry, continuing into the
 * next volume as soon as this volume's part is used up, and deciphers what
 * was read in whole 16-byte blocks. Returns the count, 0 at the end of the
 * entry (or with no archive open), -1 when the stream reported a read error.
 * Assumption for encrypted entries: size is a multiple of 16.
 */
int32_t ReadPacked(uint8_t *buffer, uint32_t size)
{
    uint8_t *start = buffer;
    int32_t total = 0;
    while (size != 0) {
        uint32_t chunk = size <= packedStream.packedLeft ? size : packedStream.packedLeft;
        if (packedStream.inputMemory) {
            memcpy(buffer, packedStream.inputMemory, chunk);
            packedStream.inputMemory += chunk;
            packedStream.packedLeft -= chunk;
            return (int32_t)chunk;
        }
        if (!packedStream.input)
            return 0;
        size_t last = fread(buffer, 1, chunk, packedStream.input);
        buffer += last;
        size -= (uint32_t)last;
        packedStream.packedLeft -= (uint32_t)last;
        total += (int32_t)last;
        if (packedStream.packedLeft != 0) {
            if (last < chunk && ferror(packedStream.input))
                return -1;
            break;
        }
        if (packedStream.packedAfter != 0) {
            if (!packedStream.openNextBlock || !packedStream.openNextBlock())
                break;
            continue;
        }
        if (!packedStream.continuesInNextVolume || !packedStream.openNextVolume)
            break;
        packedStream.openNextVolume();
    }
    if (packedStream.encrypted)
        for (int32_t offset = 0; offset < total; offset += 16)
            DecipherBlock(start + offset);
    if (coreHost->showBytes)
        coreHost->showBytes((uint32_t)total);
    return total;
}

int UnpackIntoWindow(FILE *input, const uint8_t *memory, uint32_t size, uint32_t unpackedSize)
{
    packedStream.input = input;
    packedStream.inputMemory = memory;
    packedStream.packedLeft = size;
    packedStream.packedAfter = 0;
    packedStream.continuesInNextVolume = 0;
    packedStream.encrypted = 0;
    packedStream.unpackedSize = unpackedSize;
    packedStream.output = 0;
    packedStream.outputMode = OUTPUT_MEMORY;
    packedStream.skipCrc = 0;
    packedStream.dataCrc = 0xFFFFFFFFu;
    packedStream.lastOutput = 0;
    packedStream.lastOutputSize = 0;
    UnpackEntry(UnpackWindow, 0);
    packedStream.inputMemory = 0;
    packedStream.outputMode = OUTPUT_FILE;
    return packedStream.lastOutputSize == unpackedSize;
}

const uint8_t *UnpackMemory(const uint8_t *packed, uint32_t size, uint32_t unpackedSize, uint32_t crc)
{
    if (!UnpackIntoWindow(0, packed, size, unpackedSize) || ~packedStream.dataCrc != crc)
        return 0;
    return packedStream.lastOutput;
}

/* Bytes past the entry's size (a damaged stream can run over) are no part
   of it: they are neither written nor counted in its CRC. */
uint32_t WriteOutput(uint8_t *buffer, uint32_t size)
{
    packedStream.lastOutput = buffer;
    packedStream.lastOutputSize = size;
    if (packedStream.outputMode != OUTPUT_MEMORY) {
        if (size > packedStream.outputLeft)
            size = (uint32_t)packedStream.outputLeft;
        packedStream.outputLeft -= size;
    }
    if (packedStream.outputMode == OUTPUT_FILE && !packedStream.writeFailed)
        WriteFileOrRetry(packedStream.output, buffer, size);
    if (!packedStream.skipCrc)
        packedStream.dataCrc = LongCheckCrc()(packedStream.dataCrc, buffer, size);
    return size;
}

/*
 * Writes the whole buffer, going on after a partial write from where it
 * stopped. A failure shows the write-error message: Retry tries again,
 * Skip gives the file up (writeFailed: the rest of the entry is decoded
 * but not written), Stop ends the run with exit code 5, as does a message
 * that cannot be shown. Returns the bytes written.
 */
uint32_t WriteFileOrRetry(FILE *file, const uint8_t *buffer, uint32_t size)
{
    uint32_t done = 0;
    while (done < size) {
        clearerr(file);
        errno = 0;
        size_t written = fwrite(buffer + done, 1, size - done, file);
        done += (uint32_t)written;
        if (done == size && !ferror(file))
            break;
        if (!packedStream.reportWriteFailure || packedStream.reportWriteFailure() != ANSWER_RETRY) {
            packedStream.writeFailed = 1;
            break;
        }
    }
    return done;
}

/* Method 0x30: the window's first bytes serve as the transfer buffer; filler
   beyond the unpacked size (of an encrypted entry) is read and dropped. */
void CopyStoredEntry()
{
    if (decoder.windowUsed < STORED_CHUNK_SIZE)
        decoder.windowUsed = STORED_CHUNK_SIZE;
    uint64_t left = packedStream.unpackedSize;
    for (;;) {
        int32_t count = ReadPacked(UnpackWindow, STORED_CHUNK_SIZE);
        if (count < 0)
            DamagedExit(MESSAGE_NONE);
        if (count == 0)
            return;
        if ((uint64_t)count > left)
            count = (int32_t)left;
        WriteOutput(UnpackWindow, (uint32_t)count);
        left -= (uint64_t)count;
    }
}

void RefillInput(int first)
{
    uint8_t *buffer = decoder.inputBuffer; /* the bytes moved cannot change it */
    int32_t count;
    if (first) {
        decoder.inputEnd = ReadPacked(buffer, FIRST_FILL_SIZE);
        decoder.inputPos = 0;
        return;
    }
    for (int i = 0; i < REFILL_KEEP; i++)
        buffer[i] = buffer[INPUT_BUFFER_SIZE - REFILL_KEEP + i];
    decoder.inputPos &= 0x1F;
    count = ReadPacked(buffer + REFILL_KEEP, REFILL_SIZE);
    decoder.inputEnd = count > 0 ? count + REFILL_KEEP : (int32_t)decoder.inputPos;
}

void FlushWindow()
{
    if (decoder.flushPos > decoder.outPos) {
        WriteOutput(decoder.window + decoder.flushPos, WINDOW_SIZE - decoder.flushPos);
        WriteOutput(decoder.window, decoder.outPos);
    } else {
        WriteOutput(decoder.window + decoder.flushPos, decoder.outPos - decoder.flushPos);
    }
    decoder.flushPos = decoder.outPos;
}
