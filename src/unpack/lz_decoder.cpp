#include "unpack/lz_decoder.h"

#include <string.h>

#include "run/host.h"
#include "unpack/audio.h"
#include "unpack/bit_cursor.h"
#include "unpack/decoder_state.h"
#include "unpack/huffman.h"
#include "unpack/match_copy.h"
#include "unpack/packed_stream.h"

/* The length and distance of a long match of length slot `slot`, with one
   more length unit from distance 8192 and another from 262144. */
static void ReadLongMatch(BitWindow *w, uint32_t slot)
{
    int32_t length = LengthBase[slot] + 3 + (int32_t)WindowField(w, LengthExtraBits[slot]);
    uint32_t d = WindowDecodeSmall(w, &decoder.distanceTable);
    uint32_t distance = DistanceBase[d] + 1 + WindowField(w, DistanceExtraBits[d]);
    if (distance >= DISTANCE_PLUS_TWO)
        length++;
    if (distance >= DISTANCE_PLUS_ONE)
        length++;
    decoder.matchLength = length;
    decoder.matchDistance = distance;
}

/* A match at the n-th most recent distance (n 1..4) with a new length, with
   up to three length units more from distances 257, 8192 and 262144. */
static void ReadRecentMatch(BitWindow *w, uint32_t n)
{
    uint32_t distance = decoder.recentDistances[(decoder.recentCount - n) & 3];
    uint32_t r = WindowDecodeSmall(w, &decoder.repeatLengthTable);
    int32_t length = LengthBase[r] + 2 + (int32_t)WindowField(w, LengthExtraBits[r]);
    if (distance >= DISTANCE_PLUS_TWO)
        length++;
    if (distance >= DISTANCE_PLUS_ONE)
        length++;
    if (distance >= RECENT_PLUS_THREE)
        length++;
    decoder.matchLength = length;
    decoder.matchDistance = distance;
}

/* Sets matchLength and matchDistance for main symbol s (256..297, not 269). */
static void ReadMatch(BitWindow *w, uint32_t s)
{
    /* the most any match reads after its main code: a long match's length
       bits (5), distance code (15) and distance bits (16) */
    WindowEnsure(w, 36);
    if (s >= SYMBOL_MATCH) {
        ReadLongMatch(w, s - SYMBOL_MATCH);
    } else if (s >= SYMBOL_SHORT_MATCH) {
        uint32_t j = s - SYMBOL_SHORT_MATCH;
        decoder.matchDistance = ShortDistanceBase[j] + 1 + WindowField(w, ShortDistanceExtraBits[j]);
        decoder.matchLength = 2;
    } else if (s >= SYMBOL_REPEAT_RECENT) {
        ReadRecentMatch(w, s - SYMBOL_REPEAT_LAST);
    } else {
        decoder.matchLength = decoder.prevMatchLength;
        decoder.matchDistance = decoder.prevMatchDistance;
    }
}

/* Enters the match just read into the recent ring and the previous match. */
static inline void EnterMatch()
{
    decoder.prevMatchDistance = decoder.matchDistance;
    decoder.recentDistances[decoder.recentCount & 3] = decoder.matchDistance;
    decoder.recentCount++;
    decoder.prevMatchLength = decoder.matchLength;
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
    uint32_t free = (decoder.flushPos - out) & WINDOW_MASK;
    if (out == decoder.flushPos)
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
 * What the steps keep in locals (registers) while they run: the read
 * position, the output position and the bytes left, which the decoder's
 * inputPos, bitOffset and outPos and packedStream.unpackedLeft hold
 * otherwise.
 */
struct StepState {
    BitCursor c;
    uint32_t out;
    int32_t left;
};

static void TakeFromState(StepState *s)
{
    s->c.buffer = decoder.inputBuffer;
    s->c.pos = decoder.inputPos;
    s->c.bit = decoder.bitOffset;
    s->out = decoder.outPos;
    s->left = packedStream.unpackedLeft;
}

static void PutToState(const StepState *s)
{
    decoder.inputPos = s->c.pos;
    decoder.bitOffset = s->c.bit;
    decoder.outPos = s->out;
    packedStream.unpackedLeft = s->left;
}

/* A table header between steps: the table reader works on the decoder's state. */
static void LoadTablesBetweenSteps(StepState *s)
{
    PutToState(s);
    LoadCodeLengths();
    TakeFromState(s);
}

/*
 * The checks at a step's start: the output position wraps at the window's
 * end, the input is refilled before the step could read past its buffer
 * (which moves the read position only), and the window is flushed (which
 * reads the output position only) before a match could overtake the bytes
 * not yet written out. Returns 0 when the input has run dry twice (see
 * DecodeSteps).
 */
static int StartStep(StepState *s)
{
    s->out &= WINDOW_MASK;
    if (s->c.pos > STEP_REFILL_AT) {
        decoder.inputPos = s->c.pos;
        RefillDecoderInput();
        s->c.pos = decoder.inputPos;
        if (decoder.dryRefills >= DRY_REFILLS_STOP)
            return 0;
    }
    if (((decoder.flushPos - s->out) & WINDOW_MASK) < MAX_MATCH_LENGTH && s->out != decoder.flushPos) {
        decoder.outPos = s->out;
        FlushWindow();
    }
    return 1;
}

/*
 * Audio steps back to back, through the installed routine where there is
 * one and it takes the run, else the plain loop. Returns 1 when the run
 * ended at the table switch code.
 */
static int AudioRun(StepState *s, uint8_t *window)
{
    uint32_t run = LiteralRunSteps(s->c.pos, s->out, s->left);
    uint32_t channel = decoder.currentChannel;
    int32_t cross = decoder.crossDelta;
    uint32_t symbol, done;
    BitWindow bits;
    WindowOpen(&bits, &s->c);
    AudioRunRoutine *faster = coreHost->decodeAudioRun;
    if (!faster || !faster(&bits, window + s->out, run, &channel, &cross, &symbol, &done))
        DecodeAudioPlain(&bits, window + s->out, run, &channel, &cross, &symbol, &done);
    WindowClose(&bits, &s->c);
    s->out += done;
    s->left -= (int32_t)done;
    decoder.currentChannel = channel;
    decoder.crossDelta = cross;
    return symbol == AUDIO_TABLE_SWITCH;
}

/*
 * The last output position from which a step is sure to find the checks at
 * its start (window wrap, flush) false whatever it produces, or -1 when out
 * is past it already. Assumption: this step's checks have been made, so the
 * bytes not yet written out leave room for a match (or there are none).
 */
static int32_t QuietOutLimit(uint32_t out)
{
    int32_t limit = WINDOW_SIZE - MAX_MATCH_LENGTH;
    int32_t byFlush = (int32_t)decoder.flushPos - MAX_MATCH_LENGTH + (decoder.flushPos <= out ? WINDOW_SIZE : 0);
    if (byFlush < limit)
        limit = byFlush;
    return (int32_t)out <= limit ? limit : -1;
}

/*
 * LZ steps back to back: this one, and the next ones for as long as their
 * start checks would find nothing to do (no wrap, flush or refill due, the
 * entry not done), so each costs one comparison of each position. Returns
 * 1 when a step's code was the table switch.
 */
static int LzRun(StepState *s, uint8_t *window)
{
    int32_t outLimit = QuietOutLimit(s->out);
    uint32_t bitLimit = (STEP_REFILL_AT + 1) * 8;
    int tableSwitch = 0;
    BitWindow bits;
    WindowOpen(&bits, &s->c);
    do {
        uint32_t symbol = WindowDecode(&bits, &decoder.mainTable);
        if (symbol < SYMBOL_REPEAT_LAST) {
            window[s->out++] = (uint8_t)symbol;
            s->left--;
            continue;
        }
        if (symbol == SYMBOL_TABLE_SWITCH) {
            tableSwitch = 1;
            break;
        }
        ReadMatch(&bits, symbol);
        EnterMatch();
        s->left -= decoder.matchLength;
        s->out = CopyMatch(window, s->out, (uint32_t)decoder.matchLength, decoder.matchDistance);
    } while ((int32_t)s->out <= outLimit && bits.start + bits.used < bitLimit && s->left >= 0);
    WindowClose(&bits, &s->c);
    return tableSwitch;
}

/* The step loop counts in 32 bits: an entry of 2 GiB or more is decoded in
   rounds of 1 GiB after the bytes of its size beyond whole rounds. */
enum { ROUND_BITS = 30 };
static uint32_t roundsLeft;

/*
 * The step loop: runs while unpackedLeft is not negative, or until the input
 * has run dry twice: by then the reader has gone through a whole buffer of
 * stale bytes, which no well-formed stream needs, and a damaged one could
 * otherwise spin for ever (a table whose only code is a zero-length repeat).
 * The short output then fails the CRC check like any other damage.
 */
static void DecodeSteps(uint8_t *window)
{
    StepState s;
    TakeFromState(&s);
    for (;;) {
        /* a round done (or none begun: a size of whole rounds), another to
           go: a match that ran past the round's end counts in the next */
        if (s.left < 0) {
            if (roundsLeft == 0)
                break;
            roundsLeft--;
            s.left += 1 << ROUND_BITS;
        }
        if (!StartStep(&s))
            break;
        int tableSwitch = decoder.audioMode ? AudioRun(&s, window) : LzRun(&s, window);
        if (tableSwitch) {
            LoadTablesBetweenSteps(&s);
            if (decoder.dryRefills >= DRY_REFILLS_STOP)
                break;
        }
    }
    PutToState(&s);
}

/*
 * Resets the bit reader; at a non-solid start also the tables' delta base,
 * the match state, the audio state, the output positions and the window.
 * Of the window only the first windowUsed bytes are cleared, what was
 * written since the last clear, unless this is a window the decoder has not
 * seen before: fresh memory holds anything.
 */
static void ResetDecoder(uint8_t *window, int solid)
{
    if (window != decoder.window) {
        decoder.window = window;
        decoder.windowUsed = WINDOW_SIZE;
    }
    decoder.inputPos = 0;
    decoder.bitOffset = 0;
    decoder.dryRefills = 0;
    if (solid)
        return;
    decoder.currentChannel = 0;
    ResetAudio();
    memset(decoder.recentDistances, 0, sizeof decoder.recentDistances);
    decoder.recentCount = 0;
    decoder.prevMatchLength = 0;
    decoder.prevMatchDistance = 0;
    memset(window, 0, decoder.windowUsed);
    decoder.windowUsed = 0;
    memset(decoder.prevCodeLengths, 0, sizeof decoder.prevCodeLengths);
    decoder.outPos = 0;
    decoder.flushPos = 0;
}

/* Widens windowUsed over the bytes an entry produced from start on (all of
   the window if they reached its end). */
static void NoteWindowWritten(uint32_t start, uint32_t produced)
{
    uint32_t end = start + produced;
    if (end > WINDOW_SIZE || end < start)
        end = WINDOW_SIZE;
    if (end > decoder.windowUsed)
        decoder.windowUsed = end;
}

/* With at least five input bytes left, one more symbol is decoded; a table
   switch there loads the tables the next entry of a solid stream starts with. */
static void CheckTrailingTableSwitch()
{
    if ((int64_t)decoder.inputPos + TRAILING_MIN_BYTES > (int64_t)decoder.inputEnd)
        return;
    if (decoder.audioMode) {
        if (DecodeSymbol(&decoder.audioTables[decoder.currentChannel]) == AUDIO_TABLE_SWITCH)
            LoadCodeLengths();
    } else if (DecodeSymbol(&decoder.mainTable) == SYMBOL_TABLE_SWITCH) {
        LoadCodeLengths();
    }
}

/*
 * Decodes the current entry into window (the UnpackWindow) and flushes it.
 * Assumption: packedStream is filled, with unpackedSize the unpacked size.
 */
void UnpackEntry(uint8_t *window, int solid)
{
    ResetDecoder(window, solid);
    RefillInput(1);
    if (!solid)
        LoadCodeLengths();
    uint32_t start = decoder.outPos;
    /* the size's bytes beyond whole rounds first, then the rounds */
    roundsLeft = (uint32_t)(packedStream.unpackedSize >> ROUND_BITS);
    int32_t first = (int32_t)(packedStream.unpackedSize & ((1u << ROUND_BITS) - 1)) - 1;
    packedStream.unpackedLeft = first;
    DecodeSteps(window);
    /* every byte produced took one from unpackedLeft */
    NoteWindowWritten(start, packedStream.unpackedSize >> ROUND_BITS ? (uint32_t)WINDOW_SIZE
                                                                    : (uint32_t)(first - packedStream.unpackedLeft));
    CheckTrailingTableSwitch();
    FlushWindow();
}
