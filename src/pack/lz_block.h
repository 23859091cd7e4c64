/*
 * LZ blocks: the frequencies of a run of tokens, the three code tables built
 * from them, the bits they cost, the choice of block boundaries where the
 * statistics change, and writing the tokens with their extra fields.
 */
#ifndef QEL_PACK_LZ_BLOCK_H
#define QEL_PACK_LZ_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/bit_writer.h"
#include "pack/lz_symbols.h"
#include "pack/table_header.h"

namespace qel {

struct LzFrequencies {
    uint32_t counts[LZ_CODE_LENGTHS] = {0}; /* main, then distance, then repeat-length slots */
    uint64_t extraBits = 0;

    void Add(const Token &t);
    void Add(const LzFrequencies &other);
};

/* The code lengths of one LZ table set (374 entries). The table switch always
   gets a code, so that a new header can follow anywhere, and so does at least
   one other main symbol. */
void BuildLzLengths(const LzFrequencies &f, uint8_t *lengths);

/* Bits of the tokens counted in f under lengths; NO_PRICE-like huge value if
   a counted symbol has no code. */
uint64_t LzBodyBits(const LzFrequencies &f, const uint8_t *lengths);

/* Splits tokens into blocks [cut[k], cut[k+1]) where new tables pay off. */
std::vector<size_t> SplitLzBlocks(const Token *tokens, size_t count, const HeaderBase &base);

/* Writes tokens[from, to) with the codes of lengths. */
void WriteLzTokens(BitWriter &w, const uint8_t *lengths, const Token *tokens, size_t count);

} // namespace qel

#endif
