/*
 * Runs of audio bytes with the predictor on 16-bit vector lanes: each
 * channel's deltas sit in one register as (D, -D) pairs, so one subtraction
 * and one absolute value give eight error terms, and one multiply-add gives
 * four products of the prediction. Every value of a well-formed stream fits
 * 16 bits; the error terms of up to 32 bytes fit an unsigned 16-bit lane and
 * are added to the channel's 32-bit sums at each adaptation and at the run's
 * end, so the records come out exactly as the plain predictor leaves them.
 */
#ifndef QEL_UNPACK_AUDIO_LANES_H
#define QEL_UNPACK_AUDIO_LANES_H

#include <stdint.h>

#include "unpack/bit_cursor.h"

/*
 * Decodes audio bytes into to[0..), at most run of them, from channel
 * *channel on with *cross the last delta, stopping after the table switch
 * code if met; sets *done to the bytes written and *symbol to
 * AUDIO_TABLE_SWITCH if that code was met (else to some other value), and
 * updates the channel records, *channel and *cross exactly as the plain
 * predictor would. Returns 0, having read nothing, where the lanes
 * cannot hold the records as they are (values no stream produces) or the
 * target has no vectors. An AudioRunRoutine; the tool installs it.
 * Assumption: run >= 1 and the steps stay within the decoder's look-ahead.
 */
int DecodeAudioLanes(BitWindow *bits, uint8_t *to, uint32_t run, uint32_t *channel, int32_t *cross,
                     uint32_t *symbol, uint32_t *done);

#endif
