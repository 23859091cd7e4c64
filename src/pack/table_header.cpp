/*
 * Turns a set of code lengths into header bits, choosing the cheaper of two codings. PlanHeader
 * runs PreSymbols and PreCode twice, once against zeros and once against the base, and keeps the
 * plan with fewer bits. TableHeaderBits only reports a cost and leaves the base alone, while
 * WriteTableHeader emits the plan and then replaces the base. One HeaderBase must therefore be
 * carried from each written header to the next, in stream order.
 */
#include "pack/table_header.h"

#include <cstring>
#include <vector>

#include "pack/encoder_stats.h"
#include "pack/huffman_builder.h"

namespace qel {

enum {
    PRE_REPEAT = 16, /* previous length 3..6 times, 2 extra bits */
    PRE_ZEROS = 17,  /* 3..10 zeros, 3 extra bits */
    PRE_LONG_ZEROS = 18, /* 11..138 zeros, 7 extra bits */
};

struct PreSymbol {
    uint8_t symbol;
    uint8_t extra; /* value of the extra field of runs */
};

static const uint8_t PreExtraBits[PRE_SYMBOLS] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

/* The pre-code symbols that turn prev into lengths: runs of zeros and of a
   repeated length where they are at least three long, deltas elsewhere. */
static void PreSymbols(const uint8_t *lengths, uint32_t size, const uint8_t *prev, std::vector<PreSymbol> &out)
{
    out.clear();
    uint32_t i = 0;
    while (i < size) {
        uint32_t run = 0;
        if (lengths[i] == 0) {
            // The cap is what 7 extra bits can hold: 127 + 11 = 138. Of 140 zeros, 138 go into one
            // symbol with extra value 127; the two left over are too few for a run and go out as
            // deltas.
            while (i + run < size && run < 138 && lengths[i + run] == 0)
                run++;
            if (run >= 11) {
                out.push_back({PRE_LONG_ZEROS, (uint8_t)(run - 11)});
                i += run;
                continue;
            }
            if (run >= 3) {
                run = run > 10 ? 10 : run;
                out.push_back({PRE_ZEROS, (uint8_t)(run - 3)});
                i += run;
                continue;
            }
        } else if (i > 0 && lengths[i] == lengths[i - 1]) {
            // A repeat refers to the length before it, so the first of a group is never part of
            // the run. Five lengths of 8 after a different one give a delta, then a repeat of four
            // with extra value 1.
            while (i + run < size && run < 6 && lengths[i + run] == lengths[i - 1])
                run++;
            if (run >= 3) {
                out.push_back({PRE_REPEAT, (uint8_t)(run - 3)});
                i += run;
                continue;
            }
        }
        // The difference wraps modulo 16, which keeps it below the run symbols: length 3 over a
        // previous 5 gives 14.
        out.push_back({(uint8_t)((lengths[i] - prev[i]) & 15), 0});
        i++;
    }
}

/* Pre-code lengths for a symbol sequence, and its bits after the pre-code. */
static uint32_t PreCode(const std::vector<PreSymbol> &symbols, uint8_t *preLengths)
{
    uint32_t freq[PRE_SYMBOLS] = {0};
    for (const PreSymbol &p : symbols)
        freq[p.symbol]++;
    BuildCodeLengths(freq, PRE_SYMBOLS, MAX_CODE_LENGTH, preLengths);
    uint32_t bits = 0;
    for (uint32_t s = 0; s < PRE_SYMBOLS; s++)
        bits += freq[s] * (preLengths[s] + PreExtraBits[s]);
    return bits;
}

struct HeaderPlan {
    bool delta;
    std::vector<PreSymbol> symbols;
    uint8_t preLengths[PRE_SYMBOLS];
    uint32_t bits; /* pre-code lengths and coded lengths, without the mode bits */
};

/* The smaller of the fresh and the delta-coded header. */
static void PlanHeader(const uint8_t *lengths, uint32_t size, const HeaderBase &base, HeaderPlan &plan)
{
    // Against zeros each delta is the length itself, so this form does not depend on earlier
    // headers.
    static const uint8_t zeros[MAX_CODE_LENGTHS] = {0};
    HeaderPlan delta;
    PreSymbols(lengths, size, zeros, plan.symbols);
    plan.delta = false;
    plan.bits = PRE_SYMBOLS * 4 + PreCode(plan.symbols, plan.preLengths);
    PreSymbols(lengths, size, base.lengths, delta.symbols);
    delta.bits = PRE_SYMBOLS * 4 + PreCode(delta.symbols, delta.preLengths);
    // On a tie the fresh form stays.
    if (delta.bits < plan.bits) {
        plan.delta = true;
        plan.symbols.swap(delta.symbols);
        memcpy(plan.preLengths, delta.preLengths, sizeof plan.preLengths);
        plan.bits = delta.bits;
    }
}

uint32_t TableHeaderBits(const uint8_t *lengths, uint32_t size, const HeaderBase &base)
{
    HeaderPlan plan;
    PlanHeader(lengths, size, base, plan);
    return plan.bits + 4;
}

void WriteTableHeader(BitWriter &w, bool audio, uint32_t channels, const uint8_t *lengths, uint32_t size,
                      HeaderBase &base)
{
    HeaderPlan plan;
    PlanHeader(lengths, size, base, plan);
    uint64_t from = w.BitCount();
    w.Put(audio ? 1 : 0, 1);
    w.Put(plan.delta ? 1 : 0, 1);
    // Two bits hold 1 to 4 channels as 0 to 3.
    if (audio)
        w.Put(channels - 1, 2);
    for (uint32_t s = 0; s < PRE_SYMBOLS; s++)
        w.Put(plan.preLengths[s], 4);
    uint16_t codes[PRE_SYMBOLS];
    BuildCanonicalCodes(plan.preLengths, PRE_SYMBOLS, codes);
    for (const PreSymbol &p : plan.symbols) {
        w.Put(codes[p.symbol], plan.preLengths[p.symbol]);
        w.Put(p.extra, PreExtraBits[p.symbol]);
    }
    if (encoderStats)
        encoderStats->TableHeader(audio, channels, plan.delta, lengths, size, w.BitCount() - from);
    // Clearing first removes what a longer set left past size. lengths must not point into base,
    // or it would be wiped before the copy.
    memset(base.lengths, 0, sizeof base.lengths);
    memcpy(base.lengths, lengths, size);
}

} // namespace qel
