/*
 * Turns runs of tokens into priced and written LZ blocks. SplitLzBlocks counts tokens chunk by
 * chunk, prices each candidate block through BuildLzLengths and LzBodyBits, and returns the cut
 * points; WriteLzTokens then writes a run under a given set of lengths. Counting and writing sort
 * a token into the same four kinds by its main symbol and derive slots by the same arithmetic, so
 * a change to one must be made in the other, or prices and output drift apart.
 */
#include "pack/lz_block.h"

#include <algorithm>

#include "pack/encoder_stats.h"
#include "pack/huffman_builder.h"

namespace qel {

// The three tables lie end to end, and counts, lengths and codes all use this one index.
enum { DISTANCE_OFFSET = MAIN_SYMBOLS, REPEAT_OFFSET = MAIN_SYMBOLS + DISTANCE_SYMBOLS };

void LzFrequencies::Add(const Token &t)
{
    counts[t.sym]++;
    if (t.sym < SYMBOL_REPEAT_RECENT)
        return;
    // The length's raw value is what remains after the base of 2 and the distance's addition:
    // length 2 with addition 0 gives 0.
    if (t.sym < SYMBOL_SHORT_MATCH) {
        uint32_t slot = LengthSlot(t.length - 2 - RecentAddition(t.distance));
        counts[REPEAT_OFFSET + slot]++;
        extraBits += LengthExtraBits[slot];
    } else if (t.sym < SYMBOL_TABLE_SWITCH) {
        // A short match adds no length slot; beyond its symbol it costs just the extra bits of its
        // distance.
        extraBits += ShortDistanceExtraBits[t.sym - SYMBOL_SHORT_MATCH];
    } else {
        uint32_t d = DistanceSlot(t.distance - 1);
        counts[DISTANCE_OFFSET + d]++;
        extraBits += LengthExtraBits[t.sym - SYMBOL_MATCH] + DistanceExtraBits[d];
    }
}

void LzFrequencies::Add(const LzFrequencies &other)
{
    for (uint32_t s = 0; s < LZ_CODE_LENGTHS; s++)
        counts[s] += other.counts[s];
    extraBits += other.extraBits;
}

void BuildLzLengths(const LzFrequencies &f, uint8_t *lengths)
{
    // Worked on in a copy, since the counts are forced below while f stays as the caller counted
    // it.
    uint32_t main[MAIN_SYMBOLS];
    bool other = false;
    for (uint32_t s = 0; s < MAIN_SYMBOLS; s++) {
        main[s] = f.counts[s];
        other |= s != SYMBOL_TABLE_SWITCH && main[s] != 0;
    }
    main[SYMBOL_TABLE_SWITCH] = 1;
    // With symbol 0 added to the table switch, two symbols are in use and each gets a one-bit
    // code.
    if (!other)
        main[0] = 1;
    BuildCodeLengths(main, MAIN_SYMBOLS, MAX_CODE_LENGTH, lengths);
    BuildCodeLengths(f.counts + DISTANCE_OFFSET, DISTANCE_SYMBOLS, MAX_CODE_LENGTH, lengths + DISTANCE_OFFSET);
    BuildCodeLengths(f.counts + REPEAT_OFFSET, REPEAT_LENGTH_SYMBOLS, MAX_CODE_LENGTH, lengths + REPEAT_OFFSET);
}

uint64_t LzBodyBits(const LzFrequencies &f, const uint8_t *lengths)
{
    uint64_t bits = f.extraBits;
    for (uint32_t s = 0; s < LZ_CODE_LENGTHS; s++) {
        if (f.counts[s] == 0)
            continue;
        if (lengths[s] == 0)
            return 1ull << 60;
        bits += (uint64_t)f.counts[s] * lengths[s];
    }
    return bits;
}

/* Bits of a block with its own tables (header estimated against base). */
static uint64_t OwnTableBits(const LzFrequencies &f, const HeaderBase &base)
{
    uint8_t lengths[LZ_CODE_LENGTHS];
    BuildLzLengths(f, lengths);
    // The 8 bits count once per block, so two blocks carry 16 against 8 for their union, which
    // tips close cases towards joining.
    return LzBodyBits(f, lengths) + TableHeaderBits(lengths, LZ_CODE_LENGTHS, base) + 8;
}

// One greedy pass: each chunk either joins the block being grown or starts the next, and a cut
// once made stays. The result begins with 0 and ends with count; 5000 tokens can be cut at 2048
// and 4096 and nowhere else.
std::vector<size_t> SplitLzBlocks(const Token *tokens, size_t count, const HeaderBase &base)
{
    const size_t chunk = 2048;
    std::vector<size_t> cuts{0};
    if (count <= chunk) {
        cuts.push_back(count);
        return cuts;
    }
    LzFrequencies current;
    uint64_t currentBits = 0;
    for (size_t from = 0; from < count; from += chunk) {
        size_t to = std::min(count, from + chunk);
        LzFrequencies piece;
        for (size_t k = from; k < to; k++)
            piece.Add(tokens[k]);
        if (from == 0) {
            current = piece;
            currentBits = OwnTableBits(current, base);
            continue;
        }
        LzFrequencies joined = current;
        joined.Add(piece);
        uint64_t joinedBits = OwnTableBits(joined, base);
        uint64_t pieceBits = OwnTableBits(piece, base);
        // A tie joins, which leaves fewer blocks.
        if (joinedBits <= currentBits + pieceBits) {
            current = joined;
            currentBits = joinedBits;
        } else {
            cuts.push_back(from);
            current = piece;
            currentBits = pieceBits;
        }
    }
    cuts.push_back(count);
    return cuts;
}

void WriteLzTokens(BitWriter &w, const uint8_t *lengths, const Token *tokens, size_t count)
{
    uint16_t codes[LZ_CODE_LENGTHS];
    // Each table is numbered on its own, so its codes start again from zero.
    BuildCanonicalCodes(lengths, MAIN_SYMBOLS, codes);
    BuildCanonicalCodes(lengths + DISTANCE_OFFSET, DISTANCE_SYMBOLS, codes + DISTANCE_OFFSET);
    BuildCanonicalCodes(lengths + REPEAT_OFFSET, REPEAT_LENGTH_SYMBOLS, codes + REPEAT_OFFSET);
    uint64_t from = w.BitCount();
    for (size_t k = 0; k < count; k++) {
        const Token &t = tokens[k];
        w.Put(codes[t.sym], lengths[t.sym]);
        if (t.sym < SYMBOL_REPEAT_RECENT)
            continue;
        if (t.sym < SYMBOL_SHORT_MATCH) {
            uint32_t raw = t.length - 2 - RecentAddition(t.distance);
            uint32_t slot = LengthSlot(raw);
            w.Put(codes[REPEAT_OFFSET + slot], lengths[REPEAT_OFFSET + slot]);
            w.Put(raw - LengthBase[slot], LengthExtraBits[slot]);
        } else if (t.sym < SYMBOL_TABLE_SWITCH) {
            uint32_t j = t.sym - SYMBOL_SHORT_MATCH;
            w.Put(t.distance - 1 - ShortDistanceBase[j], ShortDistanceExtraBits[j]);
        } else {
            // The parser already put the length slot into the symbol. The length's extra bits come
            // before the distance code, and the distance's extra bits come last.
            uint32_t slot = t.sym - SYMBOL_MATCH;
            w.Put(t.length - 3 - LongAddition(t.distance) - LengthBase[slot], LengthExtraBits[slot]);
            uint32_t d = DistanceSlot(t.distance - 1);
            w.Put(codes[DISTANCE_OFFSET + d], lengths[DISTANCE_OFFSET + d]);
            w.Put(t.distance - 1 - DistanceBase[d], DistanceExtraBits[d]);
        }
    }
    if (encoderStats)
        encoderStats->LzTokens(lengths, tokens, count, w.BitCount() - from);
}

} // namespace qel
