/*
 * The copy of a match inside the decoder's window, the one routine the LZ
 * steps use: the choice inline, the two copies out of line (as the step
 * loop's code is faster without them). Its result is that of a copy byte by
 * byte (ReferenceCopyMatch), which a test checks for every distance.
 */
#ifndef QEL_UNPACK_MATCH_COPY_H
#define QEL_UNPACK_MATCH_COPY_H

#include <stdint.h>
#include <string.h>

#include "unpack/packed_stream.h"

/* A match that wraps on neither side; see match_copy.cpp. */
void CopyWithinWindow(uint8_t *to, const uint8_t *from, uint32_t length, uint32_t distance);

/* A match that wraps at the window's end on either side, byte by byte;
   returns the position after it, modulo the window. */
uint32_t CopyAroundWindowEnd(uint8_t *window, uint32_t out, uint32_t length, uint32_t distance);

/*
 * Copies length bytes from distance back to window[out..), byte by byte in
 * effect, so a distance below the length repeats the last bytes; distances
 * count modulo the window, so the copy never leaves it. Returns the position
 * after the match: out + length where neither side wraps (it may equal
 * WINDOW_SIZE), else that position modulo the window.
 * Assumption: out is below WINDOW_SIZE.
 */
static inline uint32_t CopyMatch(uint8_t *window, uint32_t out, uint32_t length, uint32_t distance)
{
    uint32_t from = (out - distance) & WINDOW_MASK;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    /* The short matches most codes give, at a distance the word cannot
       overlap (1..7 bytes): one word stored, its bytes past the match kept
       as they were. */
    if (length - 1 < 7 && distance >= 8 && out + 8 <= WINDOW_SIZE && from + 8 <= WINDOW_SIZE) {
        uint64_t word, kept, mask = ~(uint64_t)0 >> (64 - 8 * length);
        memcpy(&word, window + from, 8);
        memcpy(&kept, window + out, 8);
        word = (word & mask) | (kept & ~mask);
        memcpy(window + out, &word, 8);
        return out + length;
    }
    /* and 8..16 bytes as two words, the second one kept past the match */
    if (length - 8 <= 8 && distance >= 16 && out + 16 <= WINDOW_SIZE && from + 16 <= WINDOW_SIZE) {
        uint64_t first, word, kept, mask = length == 16 ? ~(uint64_t)0 : ((uint64_t)1 << (8 * (length - 8))) - 1;
        memcpy(&first, window + from, 8);
        memcpy(&word, window + from + 8, 8);
        memcpy(&kept, window + out + 8, 8);
        word = (word & mask) | (kept & ~mask);
        memcpy(window + out, &first, 8);
        memcpy(window + out + 8, &word, 8);
        return out + length;
    }
#endif
    if (out + length <= WINDOW_SIZE && from + length <= WINDOW_SIZE) {
        CopyWithinWindow(window + out, window + from, length, distance);
        return out + length;
    }
    return CopyAroundWindowEnd(window, out, length, distance);
}

#endif
