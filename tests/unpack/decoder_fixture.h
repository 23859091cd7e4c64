/*
 * Running the decoder on hand-made streams: the buffers it needs, the packed
 * bytes fed from a temporary file, the output caught in memory, and writers
 * for the match symbols.
 */
#ifndef QEL_TESTS_UNPACK_DECODER_FIXTURE_H
#define QEL_TESTS_UNPACK_DECODER_FIXTURE_H

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <stdexcept>
#include <vector>

#include "archive/stream.h"
#include "integrity/crc.h"
#include "support/bit_writer.h"
#include "support/test_host.h"
#include "unpack/decoder_state.h"
#include "unpack/format_tables.h"
#include "unpack/huffman.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"

class DecoderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTestHost();
        InitCrcTable();
        ResetDecoderState();
        UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
        decoder.windowUsed = WINDOW_SIZE;
        decoder.inputBuffer = (uint8_t *)malloc(INPUT_BUFFER_SIZE);
    }

    void TearDown() override
    {
        free(UnpackWindow);
        free(decoder.inputBuffer);
        UnpackWindow = nullptr;
        decoder.inputBuffer = nullptr;
        ArchiveStream = nullptr;
    }

    /* Decodes packed as one entry of size bytes (with unpack, UnpackEntry or
       a routine of its form) and returns what was written;
       packedStream.dataCrc holds the running CRC afterwards. */
    std::vector<uint8_t> Unpack(const std::vector<uint8_t> &packed, uint64_t size, int solid = 0,
                                void (*unpack)(uint8_t *, int) = UnpackEntry)
    {
        FILE *in = tmpfile();
        if (!packed.empty())
            fwrite(packed.data(), 1, packed.size(), in);
        rewind(in);
        char *text = nullptr;
        size_t length = 0;
        FILE *out = open_memstream(&text, &length);
        ArchiveStream = in;
        packedStream = PackedStream();
        packedStream.input = in;
        packedStream.packedLeft = (uint32_t)packed.size();
        packedStream.unpackedSize = size;
        packedStream.unpackedLeft = (int32_t)size;
        packedStream.outputLeft = size;
        packedStream.output = out;
        packedStream.outputMode = OUTPUT_FILE;
        packedStream.dataCrc = 0xFFFFFFFFu;
        unpack(UnpackWindow, solid);
        fclose(out);
        fclose(in);
        ArchiveStream = nullptr;
        std::vector<uint8_t> result(text, text + length);
        free(text);
        return result;
    }

    static uint32_t CrcOf(const std::vector<uint8_t> &data)
    {
        return UpdateCrc(0xFFFFFFFFu, data.data(), (uint32_t)data.size());
    }
};

/* The slot of a table of bases and extra-bit counts that holds value. */
template <typename Base, size_t N>
static uint32_t SlotOf(const Base (&base)[N], const uint8_t (&extra)[N], uint32_t value)
{
    for (uint32_t slot = 0; slot < N; slot++)
        if (value >= base[slot] && value - base[slot] < (1u << extra[slot]))
            return slot;
    throw std::logic_error("value outside the table");
}

static inline void PutExtra(BitWriter &w, uint32_t value, uint32_t bits)
{
    if (bits != 0)
        w.Put(value, bits);
}

/* A match of symbols 270..297 that copies length bytes from distance back. */
static inline void PutLongMatch(BitWriter &w, const LzCodes &codes, uint32_t length, uint32_t distance)
{
    uint32_t base = length - 3 - (distance >= 0x40000) - (distance >= 0x2000);
    uint32_t slot = SlotOf(LengthBase, LengthExtraBits, base);
    codes.main.Put(w, 270 + slot);
    PutExtra(w, base - LengthBase[slot], LengthExtraBits[slot]);
    uint32_t d = SlotOf(DistanceBase, DistanceExtraBits, distance - 1);
    codes.distance.Put(w, d);
    PutExtra(w, distance - 1 - DistanceBase[d], DistanceExtraBits[d]);
}

/* Symbol 256 + n (n 1..4) with the raw length before the additions. */
static inline void PutRecentMatch(BitWriter &w, const LzCodes &codes, uint32_t n, uint32_t rawLength)
{
    codes.main.Put(w, 256 + n);
    uint32_t base = rawLength - 2;
    uint32_t slot = SlotOf(LengthBase, LengthExtraBits, base);
    codes.repeat.Put(w, slot);
    PutExtra(w, base - LengthBase[slot], LengthExtraBits[slot]);
}

/* A length-2 match of symbols 261..268. */
static inline void PutShortMatch(BitWriter &w, const LzCodes &codes, uint32_t distance)
{
    uint32_t j = SlotOf(ShortDistanceBase, ShortDistanceExtraBits, distance - 1);
    codes.main.Put(w, 261 + j);
    PutExtra(w, distance - 1 - ShortDistanceBase[j], ShortDistanceExtraBits[j]);
}

#endif
