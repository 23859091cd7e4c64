/*
 * The bit reader and the symbol decode on a cursor the caller owns, so the
 * decoder's hot loop keeps the read position in registers. The routines of
 * huffman.cpp run the same code on the decoder's position.
 */
#ifndef QEL_UNPACK_BIT_CURSOR_H
#define QEL_UNPACK_BIT_CURSOR_H

#include <stdint.h>
#include <string.h>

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

/* The same 16 bits from one 8-byte load: reads buffer[pos..pos+7], so only
   for the decoder's steps, which start at most at byte 8162 and read under
   eight bytes each, leaving eight bytes inside the 8192-byte buffer. */
static inline uint32_t CursorPeek16Wide(const BitCursor *c)
{
    uint64_t v;
    memcpy(&v, c->buffer + c->pos, 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return (uint32_t)((v << c->bit) >> 48);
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

/* CursorDecode out of line, for the rare long codes of the quick decode. */
uint32_t CursorDecodeLong(const HuffmanTable *t, BitCursor *c);

/* CursorDecode for a table with quick entries, within a decoder step (see
   CursorPeek16Wide): one look-up for the short codes, most of those met. */
static inline uint32_t CursorDecodeQuick(const HuffmanTable *t, BitCursor *c)
{
    uint32_t q = t->quick[CursorPeek16Wide(c) >> (16 - t->quickBits)];
    if (q != 0) {
        CursorSkip(c, q >> QUICK_LENGTH_SHIFT);
        return q & ((1u << QUICK_LENGTH_SHIFT) - 1);
    }
    return CursorDecodeLong(t, c);
}

/*
 * A 64-bit look-ahead over the cursor's bytes for a run of codes within the
 * decoder's steps (see CursorPeek16Wide): loaded again from memory only once
 * 40 bits have been taken, so that each code costs one table look-up and a
 * shift. At least 17 bits are in view at every decode.
 */
struct BitWindow {
    const uint8_t *buffer;
    uint32_t start; /* bit position, from the buffer's start, of the first bit in view */
    uint32_t used;  /* bits taken since */
    uint64_t bits;  /* the bits in view, the next one topmost */
};

static inline void WindowLoad(BitWindow *w, uint32_t bitPos)
{
    uint64_t v;
    memcpy(&v, w->buffer + (bitPos >> 3), 8);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    w->bits = v << (bitPos & 7);
    w->start = bitPos;
    w->used = 0;
}

static inline void WindowOpen(BitWindow *w, const BitCursor *c)
{
    w->buffer = c->buffer;
    WindowLoad(w, c->pos * 8 + c->bit);
}

/* Puts the position reached back into the cursor. */
static inline void WindowClose(const BitWindow *w, BitCursor *c)
{
    uint32_t at = w->start + w->used;
    c->pos = at >> 3;
    c->bit = at & 7;
}

/* The code whose quick entry q was not one: the long decode from the window's position. */
static inline uint32_t WindowDecodeLong(BitWindow *w, const HuffmanTable *t)
{
    BitCursor c = {w->buffer, 0, 0};
    WindowClose(w, &c);
    uint32_t s = CursorDecodeLong(t, &c);
    WindowOpen(w, &c);
    return s;
}

/* Takes the code of quick entry q (not 0) out of the window. */
static inline uint32_t WindowTakeQuick(BitWindow *w, uint32_t q)
{
    uint32_t n = q >> QUICK_LENGTH_SHIFT;
    w->bits <<= n;
    w->used += n;
    return q & ((1u << QUICK_LENGTH_SHIFT) - 1);
}

/* CursorDecodeQuick through the window, for tables of QUICK_BITS entries
   (AUDIO_SYMBOLS or more symbols). */
static inline uint32_t WindowDecode(BitWindow *w, const HuffmanTable *t)
{
    if (w->used > 40)
        WindowLoad(w, w->start + w->used);
    uint32_t q = t->quick[w->bits >> (64 - QUICK_BITS)];
    return q != 0 ? WindowTakeQuick(w, q) : WindowDecodeLong(w, t);
}

/* Makes sure of at least n bits in view (n up to 57), so that the codes
   and fields after it need no check of their own. */
static inline void WindowEnsure(BitWindow *w, uint32_t n)
{
    if (w->used > 57 - n)
        WindowLoad(w, w->start + w->used);
}

/* WindowDecode for a table of any quick width (the distance and
   repeat-length tables). Assumption: WindowEnsure made sure of its bits
   (15 at most). */
static inline uint32_t WindowDecodeSmall(BitWindow *w, const HuffmanTable *t)
{
    uint32_t q = t->quick[w->bits >> (64 - t->quickBits)];
    return q != 0 ? WindowTakeQuick(w, q) : WindowDecodeLong(w, t);
}

/* An n-bit field (n 0..16) through the window; 0 bits take nothing.
   Assumption: WindowEnsure made sure of its bits. */
static inline uint32_t WindowField(BitWindow *w, uint32_t n)
{
    uint32_t v = (uint32_t)(w->bits >> 48) >> (16 - n);
    w->bits <<= n;
    w->used += n;
    return v;
}

#endif
