/*
 * Translates lengths and distances into slots and prices in bits. SlotTables inverts the format's
 * base tables once, and PricesFromLengths or DefaultPrices fills a Prices. From that,
 * BestMatchToken prices one match at a time, while PriceTables::Build lays the same sums out by
 * length for quick look-up. The two must agree on the length ranges and extra bits, or the parses
 * would weigh the same token differently.
 */
#include "pack/lz_symbols.h"

namespace qel {

// Writes each slot's number over the values its extra bits can reach from its base: a slot with 2
// extra bits fills 4 entries. Distances from 4096 on are computed by DistanceSlot instead.
SlotTables::SlotTables()
{
    for (uint32_t slot = 0; slot < 28; slot++)
        for (uint32_t v = 0; v < (1u << LengthExtraBits[slot]); v++)
            length[LengthBase[slot] + v] = (uint8_t)slot;
    for (uint32_t slot = 0; slot < 24; slot++)
        for (uint32_t v = 0; v < (1u << DistanceExtraBits[slot]); v++)
            distance[DistanceBase[slot] + v] = (uint8_t)slot;
}

// Built during start-up, so static initialisers in other source files must not rely on it.
const SlotTables slotTables;

uint32_t ShortSlot(uint32_t value)
{
    uint32_t slot = 0;
    // The bound is tested first, so the base table isn't read past slot 7, which takes all the
    // remaining values.
    while (slot + 1 < 8 && value >= ShortDistanceBase[slot + 1])
        slot++;
    return slot;
}

// The code lengths lie back to back: main, distance, then repeat-length symbols. A length of 0
// means the symbol has no code; charging missing keeps it possible but dear.
void PricesFromLengths(const uint8_t *lengths, uint32_t missing, Prices &p)
{
    for (uint32_t s = 0; s < MAIN_SYMBOLS; s++)
        p.main[s] = lengths[s] ? lengths[s] : missing;
    for (uint32_t s = 0; s < DISTANCE_SYMBOLS; s++)
        p.distance[s] = lengths[MAIN_SYMBOLS + s] ? lengths[MAIN_SYMBOLS + s] : missing;
    for (uint32_t s = 0; s < REPEAT_LENGTH_SYMBOLS; s++) {
        uint8_t l = lengths[MAIN_SYMBOLS + DISTANCE_SYMBOLS + s];
        p.repeat[s] = l ? l : missing;
    }
}

void DefaultPrices(Prices &p)
{
    for (uint32_t s = 0; s < MAIN_SYMBOLS; s++)
        p.main[s] = s < 256 ? 9 : 7;
    for (uint32_t s = 0; s < DISTANCE_SYMBOLS; s++)
        p.distance[s] = 6;
    for (uint32_t s = 0; s < REPEAT_LENGTH_SYMBOLS; s++)
        p.repeat[s] = 4;
    // These must follow the loop, which would overwrite them with 7. Only the most recent distance
    // gets the price of 5; the other three keep 7.
    p.main[SYMBOL_REPEAT_LAST] = 6;
    p.main[SYMBOL_REPEAT_RECENT] = 5;
}

uint32_t LongMatchPrice(const Prices &p, uint32_t length, uint32_t distance)
{
    uint32_t add = LongAddition(distance);
    // Must come before the subtraction, which would wrap. At distance 0x2000 the addition is 1, so
    // lengths 4 to 259 can be coded.
    if (length < 3 + add || length > 258 + add)
        return NO_PRICE;
    uint32_t slot = LengthSlot(length - 3 - add);
    uint32_t d = DistanceSlot(distance - 1);
    return p.main[SYMBOL_MATCH + slot] + LengthExtraBits[slot] + p.distance[d] + DistanceExtraBits[d];
}

uint32_t RecentMatchPrice(const Prices &p, uint32_t n, uint32_t length, uint32_t distance)
{
    uint32_t add = RecentAddition(distance);
    if (length < 2 + add || length > 257 + add)
        return NO_PRICE;
    uint32_t slot = LengthSlot(length - 2 - add);
    // There is no distance part, since the symbol itself names the ring entry; the caller must
    // pass the distance held in recent[n].
    return p.main[SYMBOL_REPEAT_RECENT + n] + p.repeat[slot] + LengthExtraBits[slot];
}

bool BestMatchToken(const Prices &p, const RingState &ring, uint32_t length, uint32_t distance, Token &token,
                    uint32_t &price)
{
    price = NO_PRICE;
    // The test for 0 keeps an empty ring from passing as a repeat.
    if (distance == ring.recent[0] && length == ring.prevLength && distance != 0) {
        price = p.main[SYMBOL_REPEAT_LAST];
        token = {SYMBOL_REPEAT_LAST, (uint16_t)length, distance};
    }
    for (uint32_t n = 0; n < 4; n++) {
        if (ring.recent[n] != distance)
            continue;
        uint32_t c = RecentMatchPrice(p, n, length, distance);
        if (c < price) {
            price = c;
            token = {(uint16_t)(SYMBOL_REPEAT_RECENT + n), (uint16_t)length, distance};
        }
        // Later entries with the same distance are not tried.
        break;
    }
    if (length == 2 && distance <= 128) {
        uint32_t j = ShortSlot(distance - 1);
        uint32_t c = p.main[SYMBOL_SHORT_MATCH + j] + ShortDistanceExtraBits[j];
        if (c < price) {
            price = c;
            token = {(uint16_t)(SYMBOL_SHORT_MATCH + j), 2, distance};
        }
    }
    uint32_t c = LongMatchPrice(p, length, distance);
    // Being last and needing a strictly lower price, the long form loses ties to the shorter forms
    // above.
    if (c < price) {
        price = c;
        token = {(uint16_t)(SYMBOL_MATCH + LengthSlot(length - 3 - LongAddition(distance))), (uint16_t)length,
                 distance};
    }
    return price != NO_PRICE;
}

} // namespace qel

namespace qel {

void PriceTables::Build(const Prices &p)
{
    // Only the address is kept, and DistancePrice reads through it, so p must outlive the tables;
    // after a change to p, Build must run again.
    prices = &p;
    for (uint32_t b = 0; b < 256; b++)
        literal[b] = p.main[b];
    repeatLast = p.main[SYMBOL_REPEAT_LAST];
    // LongAddition gives 0 to 2 and RecentAddition 0 to 3, so both kinds end at length 260 (258 +
    // 2 and 257 + 3), the last index of a row.
    for (uint32_t add = 0; add < 3; add++)
        for (uint32_t length = 0; length < LZ_MAX_LENGTH_TABLE; length++) {
            uint32_t price = NO_PRICE;
            if (length >= 3 + add && length <= 258 + add) {
                uint32_t slot = LengthSlot(length - 3 - add);
                price = p.main[SYMBOL_MATCH + slot] + LengthExtraBits[slot];
            }
            longLength[add][length] = price;
        }
    for (uint32_t n = 0; n < 4; n++)
        for (uint32_t add = 0; add < 4; add++)
            for (uint32_t length = 0; length < LZ_MAX_LENGTH_TABLE; length++) {
                uint32_t price = NO_PRICE;
                if (length >= 2 + add && length <= 257 + add) {
                    uint32_t slot = LengthSlot(length - 2 - add);
                    price = p.main[SYMBOL_REPEAT_RECENT + n] + p.repeat[slot] + LengthExtraBits[slot];
                }
                recentLength[n][add][length] = price;
            }
    for (uint32_t v = 0; v < 128; v++) {
        uint32_t j = ShortSlot(v);
        shortMatch[v] = p.main[SYMBOL_SHORT_MATCH + j] + ShortDistanceExtraBits[j];
    }
}

} // namespace qel
