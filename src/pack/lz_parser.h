/*
 * Turning a stretch of the stream into tokens: a greedy or lazy parse that
 * asks the match finder as it goes (the fast levels), and a price-driven
 * shortest-path parse over the matches of every position (the small levels).
 */
#ifndef QEL_PACK_LZ_PARSER_H
#define QEL_PACK_LZ_PARSER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pack/lz_symbols.h"
#include "pack/match_finder.h"

namespace qel {

struct ParseSettings {
    uint32_t depth;     /* chain candidates per search */
    uint32_t nice;      /* a match this long is taken at once */
    bool lazy;          /* look one byte ahead before taking a match */
    uint32_t insertCap; /* positions inside longer matches are not indexed (fast level) */
};

/* The bytes being coded: buf[0..end) is the reachable stream, the parse
   covers [start, stop). */
struct ParseInput {
    const uint8_t *buf;
    uint32_t start;
    uint32_t stop;
    uint32_t end;
};

/* Greedy or lazy parse; ring is the match state at start and is left at the
   state after the last token. Indexes every position it passes. */
void ParseFast(const ParseInput &in, MatchFinder &finder, const ParseSettings &settings, const Prices &prices,
               RingState &ring, std::vector<Token> &tokens);

/* The matches of every position of a stretch, as the optimal parse needs. */
struct MatchTable {
    std::vector<uint32_t> first; /* first[i]..first[i+1]: matches of start + i */
    std::vector<Match> matches;
};

void CollectMatches(const ParseInput &in, MatchFinder &finder, const ParseSettings &settings, MatchTable &table);

/* The cheapest token sequence under prices; ring as for ParseFast. */
void ParseOptimal(const ParseInput &in, const MatchTable &table, const ParseSettings &settings,
                  const PriceTables &prices, RingState &ring, std::vector<Token> &tokens);

} // namespace qel

#endif
