/*
 * Code lengths from symbol frequencies, limited to a maximum length, and the
 * canonical codes the decoder derives from them (ordered by length, then by
 * symbol; the first code is all zeros).
 */
#ifndef QEL_PACK_HUFFMAN_BUILDER_H
#define QEL_PACK_HUFFMAN_BUILDER_H

#include <cstdint>

namespace qel {

enum { MAX_CODE_LENGTH = 15 };

/* Fills lengths[0..count) for freq[0..count): 0 for unused symbols, 1 for a
   lone used symbol, else a prefix code no longer than maxLength whose Kraft
   sum does not exceed one. Assumption: count <= 1028, maxLength <= 15. */
void BuildCodeLengths(const uint32_t *freq, uint32_t count, uint32_t maxLength, uint8_t *lengths);

/* The canonical code of every symbol with a non-zero length. */
void BuildCanonicalCodes(const uint8_t *lengths, uint32_t count, uint16_t *codes);

} // namespace qel

#endif
