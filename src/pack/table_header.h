/*
 * Writing a table header: the mode bits, the pre-code and the code lengths,
 * run-length coded and, when that is smaller, delta-coded against the lengths
 * of the previous header.
 */
#ifndef QEL_PACK_TABLE_HEADER_H
#define QEL_PACK_TABLE_HEADER_H

#include <cstdint>

#include "pack/bit_writer.h"
#include "unpack/format_tables.h"

namespace qel {

/* The code lengths the decoder will delta-code the next header against. */
struct HeaderBase {
    uint8_t lengths[MAX_CODE_LENGTHS] = {0};
};

/* Bits of the smallest header for lengths[0..size) (size 374 in LZ mode,
   channels * 257 in audio mode) on top of base. */
uint32_t TableHeaderBits(const uint8_t *lengths, uint32_t size, const HeaderBase &base);

/* Writes that header and makes lengths the new base (the decoder keeps zeros
   past size). channels is used in audio mode only. */
void WriteTableHeader(BitWriter &w, bool audio, uint32_t channels, const uint8_t *lengths, uint32_t size,
                      HeaderBase &base);

} // namespace qel

#endif
