/*
 * The bit reader and the symbol decode on a cursor the caller owns, so the
 * decoder's hot loop keeps the read position in registers. The routines of
 * huffman.cpp run the same code on the global position.
 */
#ifndef QEL_UNPACK_BIT_CURSOR_H
#define QEL_UNPACK_BIT_CURSOR_H

#include <stdint.h>

#include "unpack/huffman.h"

struct BitCursor {
    const uint8_t *buffer; /* inputBuffer */
    uint32_t pos;          /* byte index of the next bit */
    uint32_t bit;          /* bits of buffer[pos] already consumed, 0..7 */
};

/* The next 16 bits, MSB first, from three bytes at pos; reads buffer[pos..pos+2]
   without a bound check: callers refill before pos nears the buffer's end. */
static inline uint32_t CursorPeek16(const BitCursor *c)
{
    const uint8_t *p = c->buffer + c->pos;
    uint32_t v = ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
    return (v >> (8 - c->bit)) & 0xFFFF;
}

/* Consumes n bits, 0..16. */
static inline void CursorSkip(BitCursor *c, uint32_t n)
{
    uint32_t t = c->bit + n;
    c->pos += t >> 3;
    c->bit = t & 7;
}

/* An n-bit field (n 0..16) from the top of one peek; 0 bits read nothing. */
static inline uint32_t CursorField(BitCursor *c, uint32_t n)
{
    if (n == 0)
        return 0;
    uint32_t v = CursorPeek16(c) >> (16 - n);
    CursorSkip(c, n);
    return v;
}

/* The code length of the left-justified value bits: the smallest L in 1..14
   with bits below limit[L], else 15. A fixed tree, limit[8] first; the same as
   a linear scan because the limits never decrease with L. */
static inline uint32_t CodeLengthOf(const HuffmanTable *t, uint32_t bits)
{
    const uint32_t *limit = t->limit;
    if (bits < limit[8]) {
        if (bits < limit[4]) {
            if (bits < limit[2])
                return bits < limit[1] ? 1 : 2;
            return bits < limit[3] ? 3 : 4;
        }
        if (bits < limit[6])
            return bits < limit[5] ? 5 : 6;
        return bits < limit[7] ? 7 : 8;
    }
    if (bits < limit[12]) {
        if (bits < limit[10])
            return bits < limit[9] ? 9 : 10;
        return bits < limit[11] ? 11 : 12;
    }
    if (bits < limit[14])
        return bits < limit[13] ? 13 : 14;
    return 15;
}

/* Decodes and consumes one code; an index outside the alphabet gives the
   first sorted symbol, so the result is always below the table's count. */

static inline uint32_t CursorDecode(const HuffmanTable *t, BitCursor *c)
{
    uint32_t bits = CursorPeek16(c) & 0xFFFE;
    uint32_t length = CodeLengthOf(t, bits);
    CursorSkip(c, length);
    uint32_t index = t->firstIndex[length] + ((bits - t->limit[length - 1]) >> (16 - length));
    if (index >= t->symbolCount)
        index = 0;
    return t->sortedSymbols[index];
}

/* CursorDecode for a table with quick entries: one look-up for the short
   codes, which are most of those met. */
static inline uint32_t CursorDecodeQuick(const HuffmanTable *t, BitCursor *c)
{
    uint32_t q = t->quick[CursorPeek16(c) >> (16 - t->quickBits)];
    if (q != 0) {
        CursorSkip(c, q >> QUICK_LENGTH_SHIFT);
        return q & ((1u << QUICK_LENGTH_SHIFT) - 1);
    }
    return CursorDecode(t, c);
}

#endif
