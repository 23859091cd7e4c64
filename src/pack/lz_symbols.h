/*
 * How a literal or a match becomes main symbols and extra fields: the slots
 * of lengths and distances, the length additions the decoder makes for far
 * distances, the ring of recent distances, and the price of each choice.
 */
#ifndef QEL_PACK_LZ_SYMBOLS_H
#define QEL_PACK_LZ_SYMBOLS_H

#include <cstdint>

#include "unpack/format_tables.h"

namespace qel {

enum : uint32_t { LZ_MAX_LENGTH_TABLE = 261 };

/* One coded step: sym < 256 is a literal (length 1); otherwise a match of
   length bytes at distance with that main symbol. */
struct Token {
    uint16_t sym;
    uint16_t length;
    uint32_t distance;
};

/* The decoder's match state: recent[0] is the most recent distance. */
struct RingState {
    uint32_t recent[4] = {0, 0, 0, 0};
    uint32_t prevLength = 0;

    void Push(uint32_t distance, uint32_t length)
    {
        recent[3] = recent[2];
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = distance;
        prevLength = length;
    }
};

/* Length units the decoder adds to a long match at this distance. */
inline uint32_t LongAddition(uint32_t distance)
{
    return (distance >= 0x40000) + (distance >= 0x2000);
}

/* And to a repeat-distance match. */
inline uint32_t RecentAddition(uint32_t distance)
{
    return LongAddition(distance) + (distance >= 0x101);
}

/* Slot look-up tables, computed from the format's bases at start-up. */
struct SlotTables {
    uint8_t length[256];
    uint8_t distance[4096];

    SlotTables();
};

extern const SlotTables slotTables;

/* Slot of a length base 0..255 (LengthBase / LengthExtraBits). */
inline uint32_t LengthSlot(uint32_t base)
{
    return slotTables.length[base];
}

/* Slot of distance - 1 (0..0xFFFFF) in DistanceBase / DistanceExtraBits:
   from 4096 to 262143 two slots to each power of two, above it one slot to
   each 65536. */
inline uint32_t DistanceSlot(uint32_t value)
{
    if (value < 4096)
        return slotTables.distance[value];
    if (value >= 0x40000)
        return 36 + ((value - 0x40000) >> 16);
    uint32_t top = 31 - (uint32_t)__builtin_clz(value);
    return 2 * top + ((value >> (top - 1)) & 1);
}

/* Slot of a short-match distance - 1 (0..127). */
uint32_t ShortSlot(uint32_t value);

/* Bit prices of every symbol, from code lengths or estimated. */
struct Prices {
    uint32_t main[MAIN_SYMBOLS];
    uint32_t distance[DISTANCE_SYMBOLS];
    uint32_t repeat[REPEAT_LENGTH_SYMBOLS];
};

/* Prices from code lengths; an uncoded symbol costs `missing` bits. */
void PricesFromLengths(const uint8_t *lengths, uint32_t missing, Prices &p);

/* Prices that suit a block of unknown statistics. */
void DefaultPrices(Prices &p);

/* The cheapest legal token for a match of length at distance in ring state,
   with its price; returns false if no code can express it. */
bool BestMatchToken(const Prices &p, const RingState &ring, uint32_t length, uint32_t distance, Token &token,
                    uint32_t &price);

/* The price of a long match (symbols 270..297); 0x7FFFFFFF if illegal. */
uint32_t LongMatchPrice(const Prices &p, uint32_t length, uint32_t distance);

/* The price of a repeat-distance match 257 + n (n 0..3, recent[n]). */
uint32_t RecentMatchPrice(const Prices &p, uint32_t n, uint32_t length, uint32_t distance);

enum : uint32_t { NO_PRICE = 0x7FFFFFFF };

/* Prices laid out for the parse's inner loops, by match length. */
struct PriceTables {
    uint32_t literal[256];
    uint32_t repeatLast;
    uint32_t longLength[3][LZ_MAX_LENGTH_TABLE];      /* by LongAddition, then length */
    uint32_t recentLength[4][4][LZ_MAX_LENGTH_TABLE]; /* by n, RecentAddition, length */
    uint32_t shortMatch[128];                         /* by distance - 1 */
    const Prices *prices;

    void Build(const Prices &p);

    /* Distance slot code and extra bits of a long match. */
    uint32_t DistancePrice(uint32_t distance) const
    {
        uint32_t d = DistanceSlot(distance - 1);
        return prices->distance[d] + DistanceExtraBits[d];
    }
};

} // namespace qel

#endif
