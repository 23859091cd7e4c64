/*
 * What the parse of a piece of the stream decided, for the coder to write
 * in order: stretches of LZ tokens, of audio, of bytes that do not pack
 * (coded as literals, without a parse), and the ends of entries.
 */
#ifndef QEL_PACK_STREAM_PLAN_H
#define QEL_PACK_STREAM_PLAN_H

#include <cstdint>
#include <vector>

#include "pack/lz_symbols.h"
#include "pack/system_memory.h"

namespace qel {

enum StretchKind : uint8_t {
    STRETCH_LZ,    /* tokens[tokenStart, tokenStop) */
    STRETCH_AUDIO, /* the bytes, through the predictor over `channels` channels */
    STRETCH_RAW,   /* the bytes as literals */
    STRETCH_END,   /* the entry ends here */
};

struct Stretch {
    StretchKind kind;
    uint8_t channels;
    uint32_t start, stop; /* the bytes, as positions in the parse's buffer */
    uint32_t tokenStart, tokenStop;
};

struct StreamPlan {
    std::vector<Stretch> stretches;
    BigVector<Token> tokens;

    void Clear()
    {
        stretches.clear();
        tokens.clear();
    }
};

} // namespace qel

#endif
