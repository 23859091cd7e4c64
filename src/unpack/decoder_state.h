/*
 * All that the decoder keeps from one step, one table header and one entry
 * to the next, in one declared place: the window it decodes into, the bit
 * input, the tables, the LZ match state and the audio predictor's records.
 * The routines of this folder work on the one instance, decoder; a second
 * decoder would be a second DecoderState handed to them. The entry's packed
 * and produced bytes come and go through packedStream (packed_stream.h),
 * which the extraction driver fills.
 *
 * The instance lies in zeroed memory: nothing here has a starting value, so
 * the module's file carries none of it.
 */
#ifndef QEL_UNPACK_DECODER_STATE_H
#define QEL_UNPACK_DECODER_STATE_H

#include <stdint.h>

#include "unpack/audio.h"
#include "unpack/format_tables.h"
#include "unpack/huffman.h"

struct DecoderState {
    /* The window: the 1 MiB buffer the entry is decoded into (as
       UnpackEntry was given it), how many bytes from its start may be
       other than zero, so that the clear at a non-solid start goes no
       further (whoever gives the decoder a fresh window sets it to
       WINDOW_SIZE: fresh memory holds anything), the position of the next
       byte produced and of the first not yet handed to the output. */
    uint8_t *window;
    uint32_t windowUsed;
    uint32_t outPos;
    uint32_t flushPos;

    /* The bit input: the 8 KiB buffer of packed bytes (allocated once by
       whoever runs the decoder), the byte holding the next bit, the bits of
       it already taken (0..7), the bytes the buffer holds, and the refills
       after which no packed byte was left, counted from the entry's start
       (a well-formed stream ends within the bytes of the first one). */
    uint8_t *inputBuffer;
    uint32_t inputPos;
    uint32_t bitOffset;
    int32_t inputEnd;
    uint32_t dryRefills;

    /* The tables of the last table header: the three LZ tables or one a
       channel for audio, the pre-code of the header, and the code lengths
       the next delta-coded header builds on. */
    HuffmanTable mainTable;
    HuffmanTable distanceTable;
    HuffmanTable repeatLengthTable;
    HuffmanTable audioTables[4];
    HuffmanTable preTable;
    uint8_t prevCodeLengths[MAX_CODE_LENGTHS];
    int audioMode;
    uint32_t channelCount;
    uint32_t currentChannel; /* the channel of the next audio byte */

    /* The LZ decoder: the match just read, the previous one, and the ring
       of the four recent distances. */
    int32_t matchLength;
    uint32_t matchDistance;
    int32_t prevMatchLength;
    uint32_t prevMatchDistance;
    uint32_t recentDistances[4];
    uint32_t recentCount;

    /* The audio predictor: a record a channel, and the last delta of any. */
    AudioChannel audioChannels[4];
    int32_t crossDelta;
};

extern DecoderState decoder;

/*
 * Clears all the decoder keeps but the input buffer it was given: the
 * tables and records are zeros, and no window is known, so the next entry
 * clears the whole window it is given. For whoever runs the decoder afresh
 * (the tests, the fuzz targets); the module starts on zeroed memory.
 */
void ResetDecoderState();

#endif
