/*
 * The MSB-first bit reader over the decoder's inputBuffer, canonical Huffman
 * tables and the table header that defines the LZ tables or the audio tables
 * (the tables themselves are the decoder's, decoder_state.h).
 */
#ifndef QEL_UNPACK_HUFFMAN_H
#define QEL_UNPACK_HUFFMAN_H

#include <stdint.h>

#include "unpack/format_tables.h"

enum {
    QUICK_BITS = 10,        /* codes up to this long decode by one look-up */
    SMALL_QUICK_BITS = 7,   /* in the distance, repeat-length and pre-code tables, cheaper to build */
    QUICK_LENGTH_SHIFT = 9, /* quick entry: length << 9 | symbol; 0 = longer code */
};

struct HuffmanTable {
    uint32_t symbolCount;
    uint32_t limit[16];
    uint32_t firstIndex[16];
    uint32_t sortedSymbols[MAIN_SYMBOLS];
    uint32_t quickBits;              /* QUICK_BITS, or SMALL_QUICK_BITS below AUDIO_SYMBOLS */
    uint16_t quick[1 << QUICK_BITS]; /* by the peek's top quickBits bits */
};

/* RefillInput(0) for the decoder, counting the refills that ran dry
   (dryRefills). */
void RefillDecoderInput();

uint32_t PeekBits16();
void SkipBits(uint32_t n);
void BuildHuffmanTable(const uint8_t *lengths, HuffmanTable *table, uint32_t count);
uint32_t DecodeSymbol(HuffmanTable *table);
void LoadCodeLengths();

#endif
