/*
 * An optional observer of what the encoder writes, for measuring where the
 * packed bits go (bench/encoder_stats.cpp). The pointer is null in normal
 * runs, where the encoder only tests it once per block; an observer sees the
 * tables and symbols as they are written and changes none of them.
 */
#ifndef QEL_PACK_ENCODER_STATS_H
#define QEL_PACK_ENCODER_STATS_H

#include <cstddef>
#include <cstdint>

#include "pack/lz_symbols.h"

namespace qel {

class EncoderStats {
public:
    /* A table header of bits bits, mode bits included, that sets lengths[0..size)
       (374 for LZ, channels * 257 for audio); delta: coded against the last. */
    virtual void TableHeader(bool audio, uint32_t channels, bool delta, const uint8_t *lengths, uint32_t size,
                             uint64_t bits) = 0;
    /* The table-switch code, bits long, that makes the decoder read a header. */
    virtual void TableSwitch(bool audio, uint32_t bits) = 0;
    /* Tokens written with the LZ code lengths; bits: all they took. */
    virtual void LzTokens(const uint8_t *lengths, const Token *tokens, size_t count, uint64_t bits) = 0;
    /* Audio codes written with channels tables (lengths: channels * 257), the
       first in channel first; bits: all they took. */
    virtual void AudioCodes(const uint8_t *lengths, uint32_t channels, uint32_t first, const uint8_t *codes,
                            size_t count, uint64_t bits) = 0;
    /* The harmless symbol an entry's data ends with, bits long. */
    virtual void Trailer(uint32_t bits) = 0;
    /* An entry's packed data is complete; streamBits: the bits the stream's
       writer has taken so far, before this entry's padding to a whole byte. */
    virtual void EntryEnd(uint64_t streamBits) = 0;

protected:
    ~EncoderStats() = default;
};

/* Set by a measuring program before it packs; null otherwise. */
extern EncoderStats *encoderStats;

} // namespace qel

#endif
