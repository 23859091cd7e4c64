/*
 * Fuzz target: the decoder on packed data, as the driver feeds it. Input:
 *   byte 0      flags: 1 enciphered (password "fuzz"), 2 a second entry
 *               continues the stream (solid), 4 stored (method 0x30)
 *   bytes 1-3   the first entry's unpacked size (little-endian, taken modulo
 *               1.25 MiB)
 *   with flag 2, bytes 4-6 the second entry's unpacked size and bytes 7-8
 *               the first entry's packed size (the rest is the second's)
 *   the rest    the packed bytes
 * Every input is decoded by the decoder's steps with the plain audio loop
 * (the installer's) and with the tool's lanes (DecodeAudioLanes), and up to
 * 256 KiB also by the decoder's literal form kept beside it
 * (ReferenceUnpackEntry, which reads bit by bit): all must give the same
 * bytes, CRCs and predictor records.
 */
#include <setjmp.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "archive/entry.h"
#include "archive/stream.h"
#include "fuzz/quiet_host.h"
#include "fuzz/sandbox.h"
#include "integrity/cipher.h"
#include "integrity/crc.h"
#include "run/fatal.h"
#include "run/host.h"
#include "unpack/audio.h"
#include "unpack/audio_lanes.h"
#include "unpack/decoder_state.h"
#include "unpack/huffman.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"
#include "unpack/reference.h"

enum {
    FLAG_ENCIPHERED = 1,
    FLAG_SOLID = 2,
    FLAG_STORED = 4,
    SIZE_LIMIT = 0x140000,   /* beyond the 1 MiB window, so that it wraps */
    LITERAL_LIMIT = 0x40000, /* the literal form is slow: up to this much output */
};

namespace {

struct Entry {
    uint32_t packedFrom, packedSize;
    int32_t size;
};

struct Decoded {
    std::vector<uint8_t> bytes[2];
    uint32_t crc[2] = {0, 0};
    AudioChannel channels[4];
    int32_t cross = 0;
    uint32_t channel = 0;
    int ended = 0; /* FatalExit: the exit code */
};

jmp_buf decodeEnd;
int endCode;
uint32_t entryCrcs[2]; /* set between setjmp and a longjmp: not in a local */

void EndDecode(int exitCode)
{
    endCode = exitCode;
    longjmp(decodeEnd, 1);
}
/* The module's host has the plain audio loop, the tool's the lanes. */
const CoreHost plainHost = fuzz::QuietHost(EndDecode, 0);
const CoreHost lanesHost = fuzz::QuietHost(EndDecode, DecodeAudioLanes);

/* The streams of one way through, kept where a FatalExit cannot lose them. */
FILE *input;
FILE *outputs[2];

uint32_t Get24(const uint8_t *p)
{
    return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16) % SIZE_LIMIT;
}

/* One entry as UnpackCurrentEntry sets it up, by the steps or the literal
   form. Plain locals only. */
void DecodeEntry(const Entry &e, int flags, int continued, FILE *output, bool literal)
{
    fseek(input, e.packedFrom, SEEK_SET);
    packedStream = PackedStream();
    packedStream.input = input;
    packedStream.packedLeft = e.packedSize;
    packedStream.unpackedSize = (uint64_t)e.size;
    packedStream.unpackedLeft = e.size;
    packedStream.outputLeft = (uint32_t)e.size;
    packedStream.output = output;
    packedStream.outputMode = OUTPUT_FILE;
    packedStream.dataCrc = 0xFFFFFFFFu;
    if (flags & FLAG_ENCIPHERED) {
        packedStream.encrypted = UNPACK_VERSION;
        SetCipherKey("fuzz");
    }
    if (flags & FLAG_STORED)
        CopyStoredEntry();
    else if (literal)
        ReferenceUnpackEntry(UnpackWindow, continued);
    else
        UnpackEntry(UnpackWindow, continued);
}

Decoded DecodeWay(const std::vector<Entry> &entries, const uint8_t *packed, size_t packedSize, int flags,
                  const CoreHost *host, bool literal)
{
    static const uint8_t nothing[1] = {0};
    Decoded d;
    /* a run the core ended has freed the window */
    if (!UnpackWindow)
        UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
    /* A damaged stream may meet what earlier streams left: the bytes after
       its end (the decoder stops once its input has run dry twice, and a
       cut encrypted entry deciphers its last block whole) and the entries
       past the coded symbols of an incomplete code. Both ways start from
       the same buffers and tables, so that they meet the same there. */
    memset(UnpackWindow, 0, WINDOW_SIZE);
    memset(decoder.inputBuffer, 0, INPUT_BUFFER_SIZE);
    ResetDecoderState();
    char *text[2] = {0, 0};
    size_t length[2] = {0, 0};
    input = fmemopen((void *)(packedSize ? packed : nothing), packedSize ? packedSize : 1, "rb");
    fuzz::Require(input != nullptr, "fmemopen");
    ArchiveStream = input;
    for (size_t i = 0; i < entries.size(); i++)
        outputs[i] = open_memstream(&text[i], &length[i]);
    coreHost = host;
    endCode = 0;
    entryCrcs[0] = entryCrcs[1] = 0;
    if (setjmp(decodeEnd) == 0) {
        for (size_t i = 0; i < entries.size(); i++) {
            DecodeEntry(entries[i], flags, i > 0, outputs[i], literal);
            entryCrcs[i] = packedStream.dataCrc;
        }
    }
    d.ended = endCode;
    d.crc[0] = entryCrcs[0];
    d.crc[1] = entryCrcs[1];
    memcpy(d.channels, decoder.audioChannels, sizeof d.channels);
    d.cross = decoder.crossDelta;
    d.channel = decoder.currentChannel;
    for (size_t i = 0; i < entries.size(); i++) {
        fclose(outputs[i]);
        d.bytes[i].assign(text[i], text[i] + length[i]);
        free(text[i]);
    }
    if (ArchiveStream)
        fclose(input);
    ArchiveStream = 0;
    return d;
}

/* Two ways through the same input agree on everything they leave. */
void RequireSame(const Decoded &a, const Decoded &b, const std::vector<Entry> &entries, const std::string &ways)
{
    for (size_t i = 0; i < entries.size(); i++) {
        fuzz::Require(a.bytes[i] == b.bytes[i], "other bytes", ways);
        fuzz::Require(a.crc[i] == b.crc[i], "other CRCs", ways);
        fuzz::Require(a.bytes[i].size() <= (size_t)entries[i].size, "more bytes written than the entry has", ways);
    }
    fuzz::Require(memcmp(a.channels, b.channels, sizeof a.channels) == 0 && a.cross == b.cross &&
                      a.channel == b.channel,
                  "other predictor records", ways);
    fuzz::Require(a.ended == b.ended, "other ends", ways);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!decoder.inputBuffer) {
        InitCrcTable();
        decoder.inputBuffer = (uint8_t *)calloc(1, INPUT_BUFFER_SIZE);
    }
    if (size < 4)
        return 0;
    int flags = data[0];
    std::vector<Entry> entries;
    const uint8_t *packed;
    size_t packedSize;
    if (flags & FLAG_SOLID) {
        if (size < 9)
            return 0;
        packed = data + 9;
        packedSize = size - 9;
        uint32_t first = data[7] | data[8] << 8;
        if (first > packedSize)
            first = (uint32_t)packedSize;
        entries.push_back({0, first, (int32_t)Get24(data + 1)});
        entries.push_back({first, (uint32_t)packedSize - first, (int32_t)Get24(data + 4)});
    } else {
        packed = data + 4;
        packedSize = size - 4;
        entries.push_back({0, (uint32_t)packedSize, (int32_t)Get24(data + 1)});
    }
    Decoded plain = DecodeWay(entries, packed, packedSize, flags, &plainHost, false);
    Decoded lanes = DecodeWay(entries, packed, packedSize, flags, &lanesHost, false);
    RequireSame(plain, lanes, entries, "the audio lanes and the plain loop");
    int32_t total = 0;
    for (const Entry &e : entries)
        total += e.size;
    if (total <= LITERAL_LIMIT) {
        Decoded literal = DecodeWay(entries, packed, packedSize, flags, &plainHost, true);
        RequireSame(plain, literal, entries, "the decoder's steps and its literal form");
    }
    return 0;
}
