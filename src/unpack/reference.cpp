/*
 * Decodes an entry one symbol at a time on the shared decoder and packedStream state.
 * ReferenceUnpackEntry resets that state, fills the input, then loops: wrap the output position,
 * refill, flush if room is short, and take one LZ or audio step. Both steps read through
 * ReadSymbol, which works on a cursor copy and stores the position back. A step that returns 1 has
 * met a table switch, and new code lengths are loaded before the next symbol.
 */
#include "unpack/reference.h"

#include <string.h>

#include "unpack/decoder_state.h"
#include "unpack/huffman.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"

/* Bit i after the cursor's position. */
static uint32_t BitAfter(const BitCursor *c, uint32_t i)
{
    // Bits count from the top of each byte: pos 2, bit 5 and i 4 give bit 25, the second highest
    // of byte 3.
    uint32_t at = c->pos * 8 + c->bit + i;
    return (c->buffer[at >> 3] >> (7 - (at & 7))) & 1;
}

static void Advance(BitCursor *c, uint32_t n)
{
    uint32_t at = c->pos * 8 + c->bit + n;
    c->pos = at >> 3;
    c->bit = at & 7;
}

uint32_t ReferenceDecodeSymbol(const HuffmanTable *t, BitCursor *c)
{
    uint32_t bits = 0;
    for (uint32_t i = 0; i < 16; i++)
        bits = bits << 1 | BitAfter(c, i);
    // Codes have at most 15 bits, so the sixteenth bit belongs to none.
    bits &= 0xFFFE;
    uint32_t length = 1;
    while (length < 15 && bits >= t->limit[length])
        length++;
    Advance(c, length);
    // limit[length - 1] is where the codes of this length begin, aligned to 16 bits. With limit[1]
    // 0, limit[2] 0xC000 and bits 0xA000, length is 2 and the offset 0xA000 >> 14 = 2. Length 15
    // is taken without testing its limit, so the index can pass the alphabet.
    uint32_t index = t->firstIndex[length] + ((bits - t->limit[length - 1]) >> (16 - length));
    return t->sortedSymbols[index < t->symbolCount ? index : 0];
}

static uint32_t Magnitude(int32_t v)
{
    return v < 0 ? (uint32_t)-v : (uint32_t)v;
}

/* The candidate with the smallest sum (the first of equal ones) changes its
   weight: odd candidates lower it down to -17, even ones raise it up to 16. */
static void AdaptByPlainSearch(AudioChannel *c)
{
    uint32_t best = 0;
    for (uint32_t i = 1; i < 11; i++)
        if (c->errorSum[i] < c->errorSum[best])
            best = i;
    memset(c->errorSum, 0, sizeof c->errorSum);
    if (best == 0)
        return;
    int32_t *weights[5] = {&c->weight1, &c->weight2, &c->weight3, &c->weight4, &c->weight5};
    // Candidates pair up by weight: 7 and 8 both give index 3, weight4.
    int32_t *weight = weights[(best - 1) / 2];
    if (best % 2 == 0) {
        if (*weight < 16)
            *weight += 1;
    } else if (*weight >= -16) {
        *weight -= 1;
    }
}

uint8_t ReferencePredictByte(AudioChannel *c, int32_t *cross, uint32_t code)
{
    c->channelBytes++;
    // Oldest first, and delta2 before delta1 is replaced, since each line needs the value the next
    // one overwrites.
    c->delta4 = c->delta3;
    c->delta3 = c->delta2;
    c->delta2 = c->prevDelta - c->delta1;
    c->delta1 = c->prevDelta;

    // Weights count in eighths: lastValue 100, weight1 4 and delta1 6, the rest 0, give 824 and a
    // prediction of 103; code 2 then yields 101.
    int32_t sum = 8 * c->lastValue + c->weight1 * c->delta1 + c->weight2 * c->delta2 +
                  c->weight3 * c->delta3 + c->weight4 * c->delta4 + c->weight5 * *cross;
    int32_t predicted = (sum >> 3) & 0xFF;
    int32_t value = predicted - (int32_t)code;
    int32_t d = (int32_t)(int8_t)(uint8_t)code * 8;

    // d is the prediction's error in eighths. Subtracting a term shows the error had its weight
    // been one lower, adding it one higher, hence the odd and even candidates in
    // AdaptByPlainSearch.
    c->errorSum[0] += Magnitude(d);
    c->errorSum[1] += Magnitude(d - c->delta1);
    c->errorSum[2] += Magnitude(d + c->delta1);
    c->errorSum[3] += Magnitude(d - c->delta2);
    c->errorSum[4] += Magnitude(d + c->delta2);
    c->errorSum[5] += Magnitude(d - c->delta3);
    c->errorSum[6] += Magnitude(d + c->delta3);
    c->errorSum[7] += Magnitude(d - c->delta4);
    c->errorSum[8] += Magnitude(d + c->delta4);
    c->errorSum[9] += Magnitude(d - *cross);
    c->errorSum[10] += Magnitude(d + *cross);

    // The change wraps to a signed byte: from 250 to 4 is +10. It must be taken before lastValue
    // is replaced.
    c->prevDelta = (int32_t)(int8_t)(uint8_t)((value & 0xFF) - (c->lastValue & 0xFF));
    *cross = c->prevDelta;
    c->lastValue = value;

    if (c->channelBytes % 32 == 0)
        AdaptByPlainSearch(c);
    return (uint8_t)value;
}

uint32_t ReferenceCopyMatch(uint8_t *window, uint32_t out, uint32_t length, uint32_t distance)
{
    for (uint32_t i = 0; i < length; i++) {
        // Each byte is read after the earlier ones are stored, so distance 2 and length 5 turn
        // "ab" into "ababa". Distance 0, as in a cleared ring, leaves the bytes as they are.
        window[out & WINDOW_MASK] = window[(out - distance) & WINDOW_MASK];
        out++;
    }
    return out & WINDOW_MASK;
}

/* The bit reader on the decoder's state, n bits (0..16) one at a time. */
static uint32_t ReadBits(uint32_t n)
{
    BitCursor c = {decoder.inputBuffer, decoder.inputPos, decoder.bitOffset};
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; i++)
        v = v << 1 | BitAfter(&c, i);
    Advance(&c, n);
    decoder.inputPos = c.pos;
    decoder.bitOffset = c.bit;
    return v;
}

static uint32_t ReadSymbol(const HuffmanTable *t)
{
    BitCursor c = {decoder.inputBuffer, decoder.inputPos, decoder.bitOffset};
    uint32_t s = ReferenceDecodeSymbol(t, &c);
    decoder.inputPos = c.pos;
    decoder.bitOffset = c.bit;
    return s;
}

/* One step of an LZ block. Returns 1 at the table switch code. */
static int LzStep(uint8_t *window)
{
    uint32_t s = ReadSymbol(&decoder.mainTable);
    if (s < SYMBOL_REPEAT_LAST) {
        window[decoder.outPos++] = (uint8_t)s;
        packedStream.unpackedLeft--;
        return 0;
    }
    if (s == SYMBOL_TABLE_SWITCH)
        return 1;
    uint32_t length, distance;
    if (s >= SYMBOL_MATCH) {
        uint32_t slot = s - SYMBOL_MATCH;
        length = LengthBase[slot] + 3 + ReadBits(LengthExtraBits[slot]);
        uint32_t d = ReadSymbol(&decoder.distanceTable);
        distance = DistanceBase[d] + 1 + ReadBits(DistanceExtraBits[d]);
        length += (distance >= DISTANCE_PLUS_ONE) + (distance >= DISTANCE_PLUS_TWO);
    } else if (s >= SYMBOL_SHORT_MATCH) {
        uint32_t j = s - SYMBOL_SHORT_MATCH;
        distance = ShortDistanceBase[j] + 1 + ReadBits(ShortDistanceExtraBits[j]);
        length = 2;
    } else if (s >= SYMBOL_REPEAT_RECENT) {
        // recentCount is one past the newest entry, so an offset of 1 names the newest; count 6
        // with offset 3 gives entry 3.
        distance = decoder.recentDistances[(decoder.recentCount - (s - SYMBOL_REPEAT_LAST)) & 3];
        uint32_t r = ReadSymbol(&decoder.repeatLengthTable);
        length = LengthBase[r] + 2 + ReadBits(LengthExtraBits[r]);
        length += (distance >= DISTANCE_PLUS_ONE) + (distance >= DISTANCE_PLUS_TWO) +
                  (distance >= RECENT_PLUS_THREE);
    } else {
        length = (uint32_t)decoder.prevMatchLength;
        distance = decoder.prevMatchDistance;
    }
    decoder.matchLength = decoder.prevMatchLength = (int32_t)length;
    decoder.matchDistance = decoder.prevMatchDistance = distance;
    decoder.recentDistances[decoder.recentCount++ & 3] = distance;
    // A match may take the count below zero, which ends the caller's loop.
    packedStream.unpackedLeft -= (int32_t)length;
    decoder.outPos = ReferenceCopyMatch(window, decoder.outPos, length, distance);
    return 0;
}

/* One step of an audio block. Returns 1 at the table switch code. */
static int AudioStep(uint8_t *window)
{
    uint32_t s = ReadSymbol(&decoder.audioTables[decoder.currentChannel]);
    if (s == AUDIO_TABLE_SWITCH)
        return 1;
    AudioChannel *channel = &decoder.audioChannels[decoder.currentChannel];
    window[decoder.outPos++] = ReferencePredictByte(channel, &decoder.crossDelta, s);
    packedStream.unpackedLeft--;
    if (++decoder.currentChannel >= decoder.channelCount)
        decoder.currentChannel = 0;
    return 0;
}

static void ResetForEntry(uint8_t *window, int solid)
{
    decoder.window = window;
    decoder.inputPos = 0;
    decoder.bitOffset = 0;
    decoder.dryRefills = 0;
    // A solid entry keeps the window, its positions, the distances and the predictor state of the
    // entry before.
    if (solid)
        return;
    decoder.currentChannel = 0;
    memset(decoder.audioChannels, 0, sizeof decoder.audioChannels);
    decoder.crossDelta = 0;
    memset(decoder.recentDistances, 0, sizeof decoder.recentDistances);
    decoder.recentCount = 0;
    decoder.prevMatchLength = 0;
    decoder.prevMatchDistance = 0;
    memset(window, 0, WINDOW_SIZE);
    memset(decoder.prevCodeLengths, 0, sizeof decoder.prevCodeLengths);
    decoder.outPos = 0;
    decoder.flushPos = 0;
}

void ReferenceUnpackEntry(uint8_t *window, int solid)
{
    ResetForEntry(window, solid);
    RefillInput(1);
    if (!solid)
        LoadCodeLengths();
    // Taken off ahead because the loop runs while the count is at least 0: for 3 literals it sees
    // 2, 1 and 0.
    packedStream.unpackedLeft -= 1;
    while (packedStream.unpackedLeft >= 0) {
        decoder.outPos &= WINDOW_MASK;
        if (decoder.inputPos > STEP_REFILL_AT) {
            RefillDecoderInput();
            if (decoder.dryRefills >= DRY_REFILLS_STOP)
                break;
        }
        // The room ahead of outPos before unwritten bytes: flushPos 0x100 and outPos 0x10 leave
        // 240, less than the longest match, so flush first. Equal positions mean nothing is
        // waiting.
        uint32_t unflushed = (decoder.flushPos - decoder.outPos) & WINDOW_MASK;
        if (unflushed < MAX_MATCH_LENGTH && decoder.outPos != decoder.flushPos)
            FlushWindow();
        if (decoder.audioMode ? AudioStep(window) : LzStep(window)) {
            LoadCodeLengths();
            if (decoder.dryRefills >= DRY_REFILLS_STOP)
                break;
        }
    }
    // A switch code may follow the last byte; its tables matter to a solid successor, which loads
    // none at its start. The signed comparison also rejects an inputEnd of -1 from a failed first
    // read.
    if ((int64_t)decoder.inputPos + TRAILING_MIN_BYTES <= (int64_t)decoder.inputEnd) {
        const HuffmanTable *t = decoder.audioMode ? &decoder.audioTables[decoder.currentChannel] : &decoder.mainTable;
        if (ReadSymbol(t) == (decoder.audioMode ? (uint32_t)AUDIO_TABLE_SWITCH : (uint32_t)SYMBOL_TABLE_SWITCH))
            LoadCodeLengths();
    }
    FlushWindow();
    decoder.windowUsed = WINDOW_SIZE;
}
