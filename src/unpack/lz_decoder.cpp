#include "unpack/lz_decoder.h"

#include <string.h>

#include "unpack/audio.h"
#include "unpack/bit_cursor.h"
#include "unpack/huffman.h"
#include "unpack/packed_stream.h"

int32_t matchLength;
uint32_t matchDistance;
int32_t prevMatchLength;
uint32_t prevMatchDistance;
uint32_t recentDistances[4];
uint32_t recentCount;
AudioRunRoutine *audioRunRoutine;

static uint8_t *decoderWindow; /* the window of the entry being decoded */
static uint8_t *knownWindow;   /* the window windowUsed was kept for */

enum {
    STEP_REFILL_AT = 0x1FE2, /* refill above this before each step */
    TRAILING_MIN_BYTES = 5,  /* input a trailing table switch needs */
    DRY_REFILLS_STOP = 2,    /* a whole buffer of stale bytes read: give up */
    DISTANCE_PLUS_ONE = 0x2000,
    DISTANCE_PLUS_TWO = 0x40000,
    RECENT_PLUS_THREE = 0x101,
};

/*
 * A match that wraps on neither side, with the result of a copy byte by
 * byte: one byte repeated at distance 1; at distance 8 or more, eight bytes
 * at a time, each group loaded before it is stored, which reads only bytes
 * that byte order would also have found in place.
 */
static void CopyWithinWindow(uint8_t *to, const uint8_t *from, uint32_t length, uint32_t distance)
{
    uint32_t i = 0;
    if (distance == 1) {
        memset(to, *from, length);
        return;
    }
    if (distance >= 8) {
        for (; i + 8 <= length; i += 8) {
            uint64_t group;
            memcpy(&group, from + i, 8);
            memcpy(to + i, &group, 8);
        }
    }
    for (; i < length; i++)
        to[i] = from[i];
}

/*
 * Copies the match (matchLength bytes from matchDistance back) into the
 * window at outPos, byte by byte so a distance below the length repeats the
 * last bytes; enters the distance into the recent ring and the previous match.
 * Distances count modulo the window, so the copy never leaves it.
 */
static inline void EnterMatch()
{
    prevMatchDistance = matchDistance;
    recentDistances[recentCount & 3] = matchDistance;
    recentCount++;
    prevMatchLength = matchLength;
}

/* The copy of a match that may wrap; returns the new output position. */
static uint32_t CopyAround(uint8_t *window, uint32_t out, uint32_t length, uint32_t distance)
{
    uint32_t from = (out - distance) & WINDOW_MASK;
    if (out + length <= WINDOW_SIZE && from + length <= WINDOW_SIZE) {
        CopyWithinWindow(window + out, window + from, length, distance);
        return (out + length) & WINDOW_MASK;
    }
    for (uint32_t i = 0; i < length; i++) {
        window[out] = window[(out - distance) & WINDOW_MASK];
        out = (out + 1) & WINDOW_MASK;
    }
    return out;
}

void CopyMatch()
{
    EnterMatch();
    packedStream.unpackedLeft -= matchLength;
    outPos = CopyAround(decoderWindow, outPos & WINDOW_MASK, (uint32_t)matchLength, matchDistance);
}

/* The length and distance of a long match of length slot `slot`, with one
   more length unit from distance 8192 and another from 262144. */
static void ReadLongMatch(BitCursor *c, uint32_t slot)
{
    int32_t length = LengthBase[slot] + 3 + (int32_t)CursorFieldWide(c, LengthExtraBits[slot]);
    uint32_t d = CursorDecodeQuick(&distanceTable, c);
    uint32_t distance = DistanceBase[d] + 1 + CursorFieldWide(c, DistanceExtraBits[d]);
    if (distance >= DISTANCE_PLUS_TWO)
        length++;
    if (distance >= DISTANCE_PLUS_ONE)
        length++;
    matchLength = length;
    matchDistance = distance;
}

/* A match at the n-th most recent distance (n 1..4) with a new length, with
   up to three length units more from distances 257, 8192 and 262144. */
static void ReadRecentMatch(BitCursor *c, uint32_t n)
{
    uint32_t distance = recentDistances[(recentCount - n) & 3];
    uint32_t r = CursorDecodeQuick(&repeatLengthTable, c);
    int32_t length = LengthBase[r] + 2 + (int32_t)CursorFieldWide(c, LengthExtraBits[r]);
    if (distance >= DISTANCE_PLUS_TWO)
        length++;
    if (distance >= DISTANCE_PLUS_ONE)
        length++;
    if (distance >= RECENT_PLUS_THREE)
        length++;
    matchLength = length;
    matchDistance = distance;
}

/* Sets matchLength and matchDistance for main symbol s (256..297, not 269). */
static void ReadMatch(BitCursor *c, uint32_t s)
{
    if (s >= SYMBOL_MATCH) {
        ReadLongMatch(c, s - SYMBOL_MATCH);
    } else if (s >= SYMBOL_SHORT_MATCH) {
        uint32_t j = s - SYMBOL_SHORT_MATCH;
        matchDistance = ShortDistanceBase[j] + 1 + CursorFieldWide(c, ShortDistanceExtraBits[j]);
        matchLength = 2;
    } else if (s >= SYMBOL_REPEAT_RECENT) {
        ReadRecentMatch(c, s - SYMBOL_REPEAT_LAST);
    } else {
        matchLength = prevMatchLength;
        matchDistance = prevMatchDistance;
    }
}

/*
 * How many steps, from this one on, are sure to find the checks at a step's
 * start (window wrap, refill, flush, end of entry) false if each produces one
 * literal or audio byte: those steps may run back to back. Such a code takes
 * at most 15 bits, under two bytes. Assumption: this step's checks have been
 * made.
 */
static uint32_t LiteralRunSteps(uint32_t pos, uint32_t out, int32_t left)
{
    uint32_t free = (flushPos - out) & WINDOW_MASK;
    if (out == flushPos)
        free = WINDOW_SIZE;
    uint32_t more = WINDOW_SIZE - 1 - out;
    uint32_t byFlush = free - MAX_MATCH_LENGTH;
    uint32_t byRefill = pos < STEP_REFILL_AT ? (STEP_REFILL_AT - 1 - pos) / 2 : 0;
    if (byFlush < more)
        more = byFlush;
    if (byRefill < more)
        more = byRefill;
    if ((uint32_t)left < more)
        more = (uint32_t)left;
    return 1 + more;
}

/*
 * The step loop: runs while unpackedLeft is not negative, or until the input
 * has run dry twice: by then the reader has gone through a whole buffer of
 * stale bytes, which no well-formed stream needs, and a damaged one could
 * otherwise spin for ever (a table whose only code is a zero-length repeat).
 * The short output then fails the CRC check like any other damage.
 * The read position, outPos and unpackedLeft live in locals and go back to
 * the globals around every call that uses them (refill, flush, table
 * header). An audio run keeps the current channel in a local too.
 */
static void DecodeSteps()
{
    uint8_t *window = decoderWindow;
    BitCursor c = {inputBuffer, inputPos, bitOffset};
    uint32_t out = outPos;
    int32_t left = packedStream.unpackedLeft;

    while (left >= 0) {
        out &= WINDOW_MASK;
        if (c.pos > STEP_REFILL_AT) {
            inputPos = c.pos;
            RefillDecoderInput();
            c.pos = inputPos;
            if (dryRefills >= DRY_REFILLS_STOP)
                break;
        }
        if (((flushPos - out) & WINDOW_MASK) < MAX_MATCH_LENGTH && out != flushPos) {
            outPos = out;
            FlushWindow();
        }
        if (audioMode) {
            uint32_t run = LiteralRunSteps(c.pos, out, left);
            uint32_t channel = currentChannel;
            uint32_t channels = channelCount;
            int32_t cross = crossDelta;
            BitWindow bits;
            WindowOpen(&bits, &c);
            uint32_t s, done;
            if (audioRunRoutine && audioRunRoutine(&bits, window + out, run, &channel, &cross, &s, &done)) {
                out += done;
                left -= (int32_t)done;
            } else {
                s = WindowDecode(&bits, &audioTables[channel]);
                while (s != AUDIO_TABLE_SWITCH) {
                    window[out++] = PredictChannelByte(&audioChannels[channel], &cross, s);
                    left--;
                    if (++channel >= channels)
                        channel = 0;
                    if (--run == 0)
                        break;
                    s = WindowDecode(&bits, &audioTables[channel]);
                }
            }
            WindowClose(&bits, &c);
            currentChannel = channel;
            crossDelta = cross;
            if (s != AUDIO_TABLE_SWITCH)
                continue;
        } else {
            uint32_t run = LiteralRunSteps(c.pos, out, left);
            BitWindow bits;
            WindowOpen(&bits, &c);
            uint32_t s = WindowDecode(&bits, &mainTable);
            while (s < SYMBOL_REPEAT_LAST) {
                window[out++] = (uint8_t)s;
                left--;
                if (--run == 0)
                    break;
                s = WindowDecode(&bits, &mainTable);
            }
            WindowClose(&bits, &c);
            if (s < SYMBOL_REPEAT_LAST)
                continue;
            if (s != SYMBOL_TABLE_SWITCH) {
                ReadMatch(&c, s);
                EnterMatch();
                left -= matchLength;
                uint32_t length = (uint32_t)matchLength;
                uint32_t from = (out - matchDistance) & WINDOW_MASK;
                if (out + length <= WINDOW_SIZE && from + length <= WINDOW_SIZE) {
                    CopyWithinWindow(window + out, window + from, length, matchDistance);
                    out += length;
                } else {
                    out = CopyAround(window, out, length, matchDistance);
                }
                continue;
            }
        }
        /* A table header works on the globals. */
        inputPos = c.pos;
        bitOffset = c.bit;
        outPos = out;
        packedStream.unpackedLeft = left;
        LoadCodeLengths();
        c.pos = inputPos;
        c.bit = bitOffset;
        out = outPos;
        left = packedStream.unpackedLeft;
        if (dryRefills >= DRY_REFILLS_STOP)
            break;
    }
    inputPos = c.pos;
    bitOffset = c.bit;
    outPos = out;
    packedStream.unpackedLeft = left;
}

/* Resets the bit reader; at a non-solid start also the window, the tables'
   delta base, the match state, the audio state and the output positions. */
void ResetDecoder(int solid)
{
    inputPos = 0;
    bitOffset = 0;
    dryRefills = 0;
    if (solid)
        return;
    currentChannel = 0;
    ResetAudio();
    memset(recentDistances, 0, sizeof recentDistances);
    recentCount = 0;
    prevMatchLength = 0;
    prevMatchDistance = 0;
    /* only what was written since the last clear needs clearing again */
    memset(decoderWindow, 0, windowUsed);
    windowUsed = 0;
    memset(prevCodeLengths, 0, sizeof prevCodeLengths);
    outPos = 0;
    flushPos = 0;
}

/* With at least five input bytes left, one more symbol is decoded; a table
   switch there loads the tables the next entry of a solid stream starts with. */
void CheckTrailingTableSwitch()
{
    if ((int64_t)inputPos + TRAILING_MIN_BYTES > (int64_t)inputEnd)
        return;
    if (audioMode) {
        if (DecodeSymbol(&audioTables[currentChannel]) == AUDIO_TABLE_SWITCH)
            LoadCodeLengths();
    } else if (DecodeSymbol(&mainTable) == SYMBOL_TABLE_SWITCH) {
        LoadCodeLengths();
    }
}

/*
 * Decodes the current entry into window (the UnpackWindow) and flushes it.
 * Assumption: packedStream is filled, with unpackedLeft the unpacked size.
 */
void UnpackEntry(uint8_t *window, int solid)
{
    decoderWindow = window;
    if (window != knownWindow) {
        knownWindow = window;
        windowUsed = WINDOW_SIZE;
    }
    ResetDecoder(solid);
    RefillInput(1);
    if (!solid)
        LoadCodeLengths();
    packedStream.unpackedLeft -= 1;
    uint32_t start = outPos;
    int32_t leftBefore = packedStream.unpackedLeft;
    DecodeSteps();
    /* every byte produced took one from unpackedLeft, written from start on */
    uint32_t end = start + (uint32_t)(leftBefore - packedStream.unpackedLeft);
    if (end > WINDOW_SIZE || end < start)
        end = WINDOW_SIZE;
    if (end > windowUsed)
        windowUsed = end;
    CheckTrailingTableSwitch();
    FlushWindow();
}
