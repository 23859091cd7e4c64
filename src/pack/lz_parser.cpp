/*
 * Turns one segment of the input, from in.start to in.stop, into tokens by weighing literals,
 * recent distances and found matches against given prices. ParseFast decides as it walks and
 * drives the match finder itself. The optimal way has two steps: CollectMatches records the
 * finder's matches in a table, then ParseOptimal searches for a cheap path over it and leaves the
 * table unchanged, so it can run again with other prices. Both parsers append to tokens and leave
 * the ring as it stands after the last one, ready for the next segment.
 */
#include "pack/lz_parser.h"

#include <algorithm>

namespace qel {

/* The best choice at one position for the fast parse. */
struct Choice {
    int32_t gain = 0; /* bits saved against literals; 0 = take a literal */
    // A placeholder while gain is 0; ParseFast then builds the literal from the buffer instead.
    Token token = {0, 1, 0};
};

/* Weighs the recent distances and the found matches at pos. */
static Choice Choose(const ParseInput &in, uint32_t pos, const Match *found, uint32_t count,
                     const Prices &prices, uint32_t literalPrice, const RingState &ring)
{
    Choice best;
    uint32_t limit = std::min(in.stop - pos, (uint32_t)LZ_MAX_MATCH);
    const uint8_t *cur = in.buf + pos;
    auto weigh = [&](uint32_t length, uint32_t distance) {
        Token token;
        uint32_t price;
        if (!BestMatchToken(prices, ring, length, distance, token, price))
            return;
        int32_t gain = (int32_t)(length * literalPrice) - (int32_t)price;
        // Strictly greater, so on a tie the earlier candidate stays; recent distances are weighed
        // before found matches and win such ties. Five bytes at a literal price of 8 against a
        // match price of 25 gain 40 - 25 = 15.
        if (gain > best.gain) {
            best.gain = gain;
            best.token = token;
        }
    };
    for (uint32_t n = 0; n < 4; n++) {
        uint32_t d = ring.recent[n];
        // A distance of 0 would compare the bytes with themselves, and one above pos would read
        // before the buffer.
        if (d == 0 || d > pos || d > LZ_WINDOW)
            continue;
        /* a run longer than any code gives is taken as far as one reaches */
        uint32_t length = CommonLength(cur, cur - d, std::min(limit, 257 + RecentAddition(d)));
        if (length >= 2)
            weigh(length, d);
    }
    for (uint32_t k = 0; k < count; k++) {
        // 258 plus the addition is the longest length whose raw value, length - 3 - addition,
        // stays at 255.
        uint32_t length = std::min(found[k].length, 258 + LongAddition(found[k].distance));
        weigh(length, found[k].distance);
        if (k + 1 == count && length > 3) /* a shorter, nearer cut may code better */
            weigh(length - 1, found[k].distance);
    }
    return best;
}

static void Emit(const Token &t, RingState &ring, std::vector<Token> &tokens)
{
    tokens.push_back(t);
    // Literals leave the ring alone. Matches must be pushed at once, because the next Choose
    // prices its repeats from this ring.
    if (t.sym >= 256)
        ring.Push(t.distance, t.length);
}

// Greedy, with one step of look-ahead when settings.lazy is set: a match is put off for a literal
// if the next position offers a clearly better one. That next position is then judged the same
// way, so a run of literals can build up before a match is taken.
void ParseFast(const ParseInput &in, MatchFinder &finder, const ParseSettings &settings, const Prices &prices,
               RingState &ring, std::vector<Token> &tokens)
{
    Match found[LZ_MAX_MATCH + 2];
    Match ahead[LZ_MAX_MATCH + 2];
    uint32_t literalPrice = 0; /* the typical literal, against which matches are weighed */
    for (uint32_t b = 0; b < 256; b++)
        literalPrice += prices.main[b];
    // Rounded to the nearest: a sum of 2200 over 256 literals is 8.59 and gives 9.
    literalPrice = (literalPrice + 128) / 256;
    uint32_t pos = in.start;
    uint32_t count = 0;
    bool haveFound = false;
    while (pos < in.stop) {
        // Find also indexes the position it searches, so when the look-ahead has already searched
        // pos, its matches are reused rather than searched for again.
        if (!haveFound)
            count = finder.Find(in.buf, pos, in.end, in.stop - pos, settings.depth, settings.nice, found);
        haveFound = false;
        Choice here = Choose(in, pos, found, count, prices, literalPrice, ring);
        if (here.gain > 0 && settings.lazy && here.token.length < settings.nice && pos + 1 < in.stop) {
            uint32_t next = finder.Find(in.buf, pos + 1, in.end, in.stop - pos - 1, settings.depth,
                                        settings.nice, ahead);
            Choice there = Choose(in, pos + 1, ahead, next, prices, literalPrice, ring);
            // Putting a match off must save at least 2 more: against a gain of 10 here, 11 there
            // is refused and 12 accepted.
            if (there.gain > here.gain + 1) {
                Emit({in.buf[pos], 1, 0}, ring, tokens);
                pos++;
                std::copy(ahead, ahead + next, found);
                count = next;
                haveFound = true;
                continue;
            }
            /* pos + 1 is indexed already */
            Emit(here.token, ring, tokens);
            uint32_t length = here.token.length;
            // Starts at 2 because the two searches above indexed pos and pos + 1.
            for (uint32_t k = 2; k < length; k++)
                finder.Insert(in.buf, pos + k, in.end);
            pos += length;
            continue;
        }
        if (here.gain <= 0) {
            Emit({in.buf[pos], 1, 0}, ring, tokens);
            pos++;
            continue;
        }
        Emit(here.token, ring, tokens);
        uint32_t length = here.token.length;
        // Longer matches leave their inner positions out of the index to save time. With a cap of
        // 16, a match of 16 indexes its other 15 positions and one of 17 none of them.
        if (length <= settings.insertCap)
            for (uint32_t k = 1; k < length; k++)
                finder.Insert(in.buf, pos + k, in.end);
        pos += length;
    }
}

void CollectMatches(const ParseInput &in, MatchFinder &finder, const ParseSettings &settings, MatchTable &table)
{
    uint32_t n = in.stop - in.start;
    table.first.assign(n + 1, 0);
    table.matches.clear();
    Match found[LZ_MAX_MATCH + 2];
    uint32_t skipUntil = in.start;
    for (uint32_t pos = in.start; pos < in.stop; pos++) {
        table.first[pos - in.start] = (uint32_t)table.matches.size();
        if (pos < skipUntil) {
            finder.Insert(in.buf, pos, in.end);
            continue;
        }
        uint32_t count = finder.Find(in.buf, pos, in.end, in.stop - pos, settings.depth, settings.nice, found);
        table.matches.insert(table.matches.end(), found, found + count);
        // Positions inside a match this long get an empty range. With nice 64, a match of 100 at
        // position 10 leaves 11 to 109 without matches of their own.
        if (count != 0 && found[count - 1].length >= settings.nice)
            skipUntil = pos + found[count - 1].length;
    }
    // The extra entry closes the last position's range.
    table.first[n] = (uint32_t)table.matches.size();
}

namespace {

enum { EVERY_LENGTH_UP_TO = 40 };

/* The next length of a match worth a node: every one while short, then
   only the whole match (a long match's cut points rarely matter). */
inline uint32_t NextLength(uint32_t l, uint32_t length)
{
    // For a match of 100 the lengths go up one by one to 40, then jump to 100; the 101 that
    // follows ends the caller's loop.
    if (l < EVERY_LENGTH_UP_TO || l >= length)
        return l + 1;
    return length;
}

// The cheapest known way to have coded the first i bytes of the segment, i being the node's index.
// The ring belongs to that way alone, since another path to the same byte may have left other
// recent distances.
struct Node {
    uint32_t cost;
    uint32_t from; /* index of the previous node */
    Token token;
    Token before[2]; /* a match and a literal ahead of token, when lead is set */
    bool lead;
    RingState ring;
};

} // namespace

// A shortest-path search over nodes 0 to n. Each edge leads forward, so a node's cost is final
// once the loop reaches it. As a node keeps one arrival and its ring, a path that is dearer here
// but would repeat more cheaply later is lost; relaxResumed wins back one common case.
void ParseOptimal(const ParseInput &in, const MatchTable &table, const ParseSettings &settings,
                  const PriceTables &prices, RingState &ring, std::vector<Token> &tokens)
{
    uint32_t n = in.stop - in.start;
    /* kept from call to call: a segment's nodes are megabytes, which fresh
       memory would fault in page by page each time */
    static thread_local std::vector<Node> nodes;
    if (nodes.size() < n + 1)
        nodes.resize(n + 1);
    // The nodes hold values from earlier calls. Resetting the cost is enough, as the other fields
    // are read only after an arrival has set them.
    for (uint32_t i = 1; i <= n; i++)
        nodes[i].cost = NO_PRICE;
    nodes[0].cost = 0;
    nodes[0].ring = ring;
    nodes[0].from = 0;

    auto relax = [&](uint32_t at, uint32_t to, uint32_t cost, const Token &t) {
        Node &target = nodes[to];
        // On equal cost the first arrival stays.
        if (cost < target.cost) {
            target.cost = cost;
            target.from = at;
            target.token = t;
            // The node may hold a three-token arrival from relaxResumed; a flag left set would add
            // its old match and literal to the output.
            target.lead = false;
            target.ring = nodes[at].ring;
            if (t.sym >= 256)
                target.ring.Push(t.distance, t.length);
        }
    };

    /*
     * A match m from node at, one literal, then the same distance again as
     * the most recent one: a path the single best arrival at each position
     * misses whenever a cheaper arrival with another ring wins the node
     * after the literal (common in code, where a match resumes past one
     * changed byte).
     */
    auto relaxResumed = [&](uint32_t at, uint32_t cost, const Token &m) {
        uint32_t gap = at + m.length; /* the literal's index */
        // The literal and at least two bytes after it must fit: with n = 100, a literal at index
        // 97 leaves 98 and 99 and just passes.
        if (gap + 3 > n)
            return;
        uint32_t pos = in.start + gap + 1;
        const uint8_t *next = in.buf + pos;
        uint32_t d = m.distance;
        uint32_t length = CommonLength(next, next - d, std::min(std::min(n - gap - 1, (uint32_t)LZ_MAX_MATCH),
                                                                 257 + RecentAddition(d)));
        if (length < 2)
            return;
        uint8_t literal = in.buf[in.start + gap];
        uint32_t lead = cost + prices.literal[literal];
        auto arrive = [&](const Token &t, uint32_t c) {
            Node &target = nodes[gap + 1 + t.length];
            if (c == NO_PRICE || lead + c >= target.cost)
                return;
            target.cost = lead + c;
            // The edge spans all three tokens and comes straight from at, so the node after the
            // literal keeps its own cheaper arrival.
            target.from = at;
            target.token = t;
            target.before[0] = m;
            target.before[1] = {literal, 1, 0};
            target.lead = true;
            target.ring = nodes[at].ring;
            target.ring.Push(d, m.length);
            target.ring.Push(d, t.length);
        };
        // Slot 0, because the match before the literal has just made d the most recent distance.
        const uint32_t *lengthPrice = prices.recentLength[0][RecentAddition(d)];
        for (uint32_t l = 2; l <= length; l = NextLength(l, length))
            arrive({(uint16_t)SYMBOL_REPEAT_RECENT, (uint16_t)l, d}, lengthPrice[l]);
        /* the literal leaves the match before it as the last one */
        if (length >= m.length)
            arrive({(uint16_t)SYMBOL_REPEAT_LAST, m.length, d}, prices.repeatLast);
    };

    for (uint32_t i = 0; i < n; i++) {
        const Node &node = nodes[i];
        if (node.cost == NO_PRICE)
            continue;
        uint32_t pos = in.start + i;
        const uint8_t *cur = in.buf + pos;
        uint32_t limit = std::min(n - i, (uint32_t)LZ_MAX_MATCH);
        uint32_t base = node.cost;
        relax(i, i + 1, base + prices.literal[*cur], {*cur, 1, 0});
        uint32_t longest = 0;

        /* the recent distances */
        for (uint32_t r = 0; r < 4; r++) {
            uint32_t d = node.ring.recent[r];
            if (d == 0 || d > pos || d > LZ_WINDOW)
                continue;
            bool seen = false;
            for (uint32_t q = 0; q < r; q++)
                seen |= node.ring.recent[q] == d;
            // A distance also held in an earlier slot has been tried there, with the same lengths.
            if (seen)
                continue;
            uint32_t length = CommonLength(cur, cur - d, std::min(limit, 257 + RecentAddition(d)));
            if (length < 2)
                continue;
            uint32_t from = length >= settings.nice ? length : 2;
            const uint32_t *lengthPrice = prices.recentLength[r][RecentAddition(d)];
            for (uint32_t l = from; l <= length; l = NextLength(l, length)) {
                uint32_t c = lengthPrice[l];
                if (c != NO_PRICE)
                    relax(i, i + l, base + c, {(uint16_t)(SYMBOL_REPEAT_RECENT + r), (uint16_t)l, d});
            }
            if (lengthPrice[length] != NO_PRICE && length < settings.nice)
                relaxResumed(i, base + lengthPrice[length],
                             {(uint16_t)(SYMBOL_REPEAT_RECENT + r), (uint16_t)length, d});
            // This token repeats both the last distance and the last length, so it needs slot 0
            // and at least prevLength matching bytes. After a match of 6, nine matching bytes at
            // the same distance still allow just 6 this way.
            if (r == 0 && node.ring.prevLength >= 2 && node.ring.prevLength <= length)
                relax(i, i + node.ring.prevLength, base + prices.repeatLast,
                      {SYMBOL_REPEAT_LAST, (uint16_t)node.ring.prevLength, d});
            longest = std::max(longest, length);
        }

        /* the found matches, each length at its nearest distance */
        uint32_t shortest = 2;
        for (uint32_t k = table.first[i]; k < table.first[i + 1]; k++) {
            Match m = table.matches[k];
            uint32_t length = std::min(std::min(m.length, limit), 258 + LongAddition(m.distance));
            // Matches are taken in table order, and each adds just the lengths that those before
            // it did not reach. After a match of 4, one of 9 is tried from 5 to 9.
            uint32_t from = length >= settings.nice ? length : shortest;
            if (from == 2) {
                if (m.distance <= 128) {
                    uint32_t j = ShortSlot(m.distance - 1);
                    relax(i, i + 2, base + prices.shortMatch[m.distance - 1],
                          {(uint16_t)(SYMBOL_SHORT_MATCH + j), 2, m.distance});
                }
                from = 3;
            }
            uint32_t add = LongAddition(m.distance);
            const uint32_t *lengthPrice = prices.longLength[add];
            uint32_t distancePrice = from <= length ? prices.DistancePrice(m.distance) : 0;
            for (uint32_t l = from; l <= length; l = NextLength(l, length)) {
                uint32_t c = lengthPrice[l];
                // A length without a code must be priced NO_PRICE: below 3 + add, the slot's
                // argument l - 3 - add would wrap around.
                if (c != NO_PRICE)
                    relax(i, i + l, base + c + distancePrice,
                          {(uint16_t)(SYMBOL_MATCH + LengthSlot(l - 3 - add)), (uint16_t)l, m.distance});
            }
            if (from <= length && length < settings.nice && lengthPrice[length] != NO_PRICE)
                relaxResumed(i, base + lengthPrice[length] + distancePrice,
                             {(uint16_t)(SYMBOL_MATCH + LengthSlot(length - 3 - add)), (uint16_t)length,
                              m.distance});
            shortest = std::max(shortest, length + 1);
            longest = std::max(longest, length);
        }

        /* a long match is taken as it stands: skip the positions it covers */
        if (longest >= settings.nice && nodes[i + longest].cost != NO_PRICE && nodes[i + longest].from == i) {
            uint32_t to = i + longest;
            for (uint32_t k = i + 1; k < to; k++)
                nodes[k].cost = NO_PRICE;
            i = to - 1;
        }
    }

    std::vector<Token> reversed;
    // Walks back from the end, so each node gives its tokens last first: the final token, then the
    // literal, then the match ahead of it. Inserting the list in reverse restores stream order.
    for (uint32_t at = n; at != 0; at = nodes[at].from) {
        reversed.push_back(nodes[at].token);
        if (nodes[at].lead) {
            reversed.push_back(nodes[at].before[1]);
            reversed.push_back(nodes[at].before[0]);
        }
    }
    tokens.insert(tokens.end(), reversed.rbegin(), reversed.rend());
    // The ring along the chosen path, with which the next segment starts.
    ring = nodes[n].ring;
}

} // namespace qel
