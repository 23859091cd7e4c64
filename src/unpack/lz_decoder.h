/*
 * The LZ decoder of unpack version 20 over the 1 MiB window, with a ring of
 * the four recent distances and the audio mode of the predictor.
 */
#ifndef QEL_UNPACK_LZ_DECODER_H
#define QEL_UNPACK_LZ_DECODER_H

#include <stdint.h>

#include "run/host.h"
#include "unpack/bit_cursor.h"

/* When the step loop refills and stops (shared with the reference decode,
   which must refill where the steps do to leave the same state). */
enum {
    STEP_REFILL_AT = 0x1FE2, /* refill above this before each step */
    DRY_REFILLS_STOP = 2,    /* a whole buffer of stale bytes read: give up */
    TRAILING_MIN_BYTES = 5,  /* input a trailing table switch needs */
};

/* Decodes the current entry; the caller has filled packedStream. */
void UnpackEntry(uint8_t *window, int solid);

#endif
