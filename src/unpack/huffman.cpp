#include "unpack/huffman.h"

#include <string.h>

#include "unpack/bit_cursor.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

/* Tables are built once a table header, a few times in every 64 KiB: their
   builders are kept small rather than fast, which the decoder's speed does
   not notice. */
#define TABLE_BUILDER __attribute__((cold))

enum {
    HEADER_REFILL_AT = 0x1FE7,  /* refill above this before a table header */
    LENGTHS_REFILL_AT = 0x1FFB, /* and above this before each code-length symbol */
    HEADER_AUDIO = 0x8000,
    HEADER_DELTA = 0x4000,
};

/* The cursor over the decoder's read position; written back by PutCursor. */
static BitCursor GetCursor()
{
    BitCursor c = {decoder.inputBuffer, decoder.inputPos, decoder.bitOffset};
    return c;
}

static void PutCursor(const BitCursor *c)
{
    decoder.inputPos = c->pos;
    decoder.bitOffset = c->bit;
}

void RefillDecoderInput()
{
    RefillInput(0);
    /* A refill that brought bytes ends beyond the 32 kept ones. */
    if (decoder.inputEnd <= REFILL_KEEP)
        decoder.dryRefills++;
}

/* The next 16 bits without consuming them. */
uint32_t PeekBits16()
{
    BitCursor c = GetCursor();
    return CursorPeek16(&c);
}

/* Consumes n bits (1..16). */
void SkipBits(uint32_t n)
{
    BitCursor c = GetCursor();
    CursorSkip(&c, n);
    PutCursor(&c);
}

/* An n-bit field, n 0..16. */
static uint32_t ReadField(uint32_t n)
{
    BitCursor c = GetCursor();
    uint32_t v = CursorField(&c, n);
    PutCursor(&c);
    return v;
}

/* n copies of entry, four at a time where there are four. */
TABLE_BUILDER static void FillEntries(uint16_t *to, uint16_t entry, uint32_t n)
{
    uint64_t four = entry * 0x0001000100010001ull;
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
        memcpy(to + i, &four, 8);
    for (; i < n; i++)
        to[i] = entry;
}

/*
 * The decode of every peek whose top quickBits bits settle it, as
 * CursorDecode finds it. Up to that length every limit is a multiple of
 * 1 << (16 - quickBits) or the cap 0xFFFF, above every masked peek, so the
 * length and the index depend on those top bits alone.
 */
TABLE_BUILDER static void BuildQuickEntries(HuffmanTable *table)
{
    uint32_t bits = table->symbolCount >= AUDIO_SYMBOLS ? QUICK_BITS : SMALL_QUICK_BITS;
    uint32_t top = 0;
    table->quickBits = bits;
    for (uint32_t length = 1; length <= bits; length++) {
        uint32_t end = (table->limit[length] + (1u << (16 - bits)) - 1) >> (16 - bits);
        if (end > (1u << bits))
            end = 1u << bits;
        /* each index of this length fills a run of 1 << (bits - length) entries */
        uint32_t span = 1u << (bits - length);
        uint32_t index = table->firstIndex[length] + (((top << (16 - bits)) - table->limit[length - 1]) >> (16 - length));
        while (top < end) {
            uint32_t symbol = table->sortedSymbols[index < table->symbolCount ? index : 0];
            uint16_t entry = (uint16_t)(length << QUICK_LENGTH_SHIFT | symbol);
            uint32_t stop = top + span < end ? top + span : end;
            FillEntries(table->quick + top, entry, stop - top);
            top = stop;
            index++;
        }
    }
    for (; top < (1u << bits); top++)
        table->quick[top] = 0;
}

/*
 * Builds the canonical decode table of count symbols from their code lengths
 * (taken mod 16, 0 = not coded). limit[L] is capped at 0xFFFF, so a complete
 * code's last limit, 0x10000, still compares as "above every peek with the
 * lowest bit cleared". Sorted entries past the coded symbols keep old values.
 * Assumption: count is at most MAIN_SYMBOLS.
 */
TABLE_BUILDER void BuildHuffmanTable(const uint8_t *lengths, HuffmanTable *table, uint32_t count)
{
    uint32_t n[16];
    uint32_t next[16];
    memset(n, 0, sizeof n);
    for (uint32_t i = 0; i < count; i++)
        n[lengths[i] & 15]++;
    n[0] = 0;

    table->limit[0] = 0;
    table->firstIndex[0] = 0;
    next[0] = 0;
    uint32_t code = 0;
    for (uint32_t length = 1; length < 16; length++) {
        code = (code + n[length]) * 2;
        uint32_t limit = code << (15 - length);
        table->limit[length] = limit > 0xFFFF ? 0xFFFF : limit;
        table->firstIndex[length] = table->firstIndex[length - 1] + n[length - 1];
        next[length] = table->firstIndex[length];
    }
    for (uint32_t s = 0; s < count; s++) {
        uint32_t length = lengths[s] & 15;
        if (length != 0)
            table->sortedSymbols[next[length]++] = s;
    }
    table->symbolCount = count;
    BuildQuickEntries(table);
}

uint32_t CursorDecodeLong(const HuffmanTable *t, BitCursor *c)
{
    return CursorDecode(t, c);
}

/* Decodes and consumes one code of table: by its quick entry where that
   settles it (from a three-byte peek, safe up to the buffer's end). */
uint32_t DecodeSymbol(HuffmanTable *table)
{
    BitCursor c = GetCursor();
    uint32_t q = table->quick[CursorPeek16(&c) >> (16 - table->quickBits)], s;
    if (q != 0) {
        CursorSkip(&c, q >> QUICK_LENGTH_SHIFT);
        s = q & ((1u << QUICK_LENGTH_SHIFT) - 1);
    } else {
        s = CursorDecode(table, &c);
    }
    PutCursor(&c);
    return s;
}

/* Fills lengths[0..size) from pre-code symbols: 0..15 are deltas mod 16 on
   prevCodeLengths, 16 repeats the previous length (0 before the first entry),
   17 and 18 are runs of zeros; every run is cut at size. */
TABLE_BUILDER static void ReadCodeLengths(uint8_t *lengths, uint32_t size)
{
    uint32_t i = 0;
    while (i < size) {
        if (decoder.inputPos > LENGTHS_REFILL_AT)
            RefillDecoderInput();
        uint32_t s = DecodeSymbol(&decoder.preTable);
        if (s < 16) {
            lengths[i] = (uint8_t)((decoder.prevCodeLengths[i] + s) & 15);
            i++;
            continue;
        }
        uint8_t value = 0;
        uint32_t run;
        if (s == 16) {
            run = 3 + ReadField(2);
            value = i != 0 ? lengths[i - 1] : 0;
        } else if (s == 17) {
            run = 3 + ReadField(3);
        } else {
            run = 11 + ReadField(7);
        }
        for (; run != 0 && i < size; run--)
            lengths[i++] = value;
    }
}

/*
 * Reads one table header and rebuilds the three LZ tables or the audio
 * tables of channelCount channels. The working lengths start as zeros, so the
 * entries past the set's size, which the next delta-coded header builds on,
 * are 0.
 */
TABLE_BUILDER void LoadCodeLengths()
{
    /* scratch for this header alone: nothing in it outlives the call */
    static uint8_t lengths[MAX_CODE_LENGTHS];
    uint8_t preLengths[PRE_SYMBOLS];

    if (decoder.inputPos > HEADER_REFILL_AT)
        RefillDecoderInput();
    uint32_t p = PeekBits16();
    decoder.audioMode = (p & HEADER_AUDIO) != 0;
    if ((p & HEADER_DELTA) == 0)
        memset(decoder.prevCodeLengths, 0, sizeof decoder.prevCodeLengths);
    SkipBits(2);

    uint32_t size = LZ_CODE_LENGTHS;
    if (decoder.audioMode) {
        decoder.channelCount = ((p >> 12) & 3) + 1;
        if (decoder.currentChannel >= decoder.channelCount)
            decoder.currentChannel = 0;
        SkipBits(2);
        size = decoder.channelCount * AUDIO_SYMBOLS;
    }

    for (uint32_t i = 0; i < PRE_SYMBOLS; i++)
        preLengths[i] = (uint8_t)ReadField(4);
    BuildHuffmanTable(preLengths, &decoder.preTable, PRE_SYMBOLS);

    memset(lengths, 0, sizeof lengths);
    ReadCodeLengths(lengths, size);

    if (decoder.audioMode) {
        for (uint32_t c = 0; c < decoder.channelCount; c++)
            BuildHuffmanTable(lengths + c * AUDIO_SYMBOLS, &decoder.audioTables[c], AUDIO_SYMBOLS);
    } else {
        BuildHuffmanTable(lengths, &decoder.mainTable, MAIN_SYMBOLS);
        BuildHuffmanTable(lengths + MAIN_SYMBOLS, &decoder.distanceTable, DISTANCE_SYMBOLS);
        BuildHuffmanTable(lengths + MAIN_SYMBOLS + DISTANCE_SYMBOLS, &decoder.repeatLengthTable,
                          REPEAT_LENGTH_SYMBOLS);
    }
    memcpy(decoder.prevCodeLengths, lengths, sizeof decoder.prevCodeLengths);
}
