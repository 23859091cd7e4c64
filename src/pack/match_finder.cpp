#include "pack/match_finder.h"

#include <algorithm>

namespace qel {

enum { SHORT_REACH = 128, GOOD_LENGTH = 48, INSERT_DEPTH = 16 };

// Multiplies and keeps the top bits, so bits must be 1 to 32. Different keys can share a value,
// which is why the searches compare the bytes themselves.
static inline uint32_t Hash3(const uint8_t *p, uint32_t bits)
{
    uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
    return (v * 2654435761u) >> (32 - bits);
}

static inline uint32_t Hash4(const uint8_t *p, uint32_t bits)
{
    uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    return (v * 2246822519u) >> (32 - bits);
}

// Five bytes need 40 bits, hence the 64-bit product.
static inline uint32_t Hash5(const uint8_t *p, uint32_t bits)
{
    uint64_t v = (uint64_t)p[0] | (uint64_t)p[1] << 8 | (uint64_t)p[2] << 16 | (uint64_t)p[3] << 24 |
                 (uint64_t)p[4] << 32;
    return (uint32_t)((v * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

static inline uint32_t Pair(const uint8_t *p, uint32_t bits)
{
    uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8;
    // With 16 bits the pair is its own index and can't collide; smaller tables need the hash.
    return bits >= 16 ? v : (v * 40503u & 0xFFFF) >> (16 - bits);
}

void MatchFinder::Reset(uint32_t bits, uint32_t chain_, bool fast_, bool tree_)
{
    fast = fast_;
    tree = tree_ && !fast_;
    chainBits = chain_;
    chainMask = (1u << chain_) - 1;
    hashBits = bits;
    pairBits = std::min(16u, chain_);
    head.assign(1u << bits, 0);
    chain.assign(tree ? 0 : 1u << chain_, 0);
    left.assign(tree ? 1u << chain_ : 0, 0);
    right.assign(tree ? 1u << chain_ : 0, 0);
    head2.assign(1u << pairBits, 0);
    head3.assign(1u << bits, 0);
    head4.assign(tree ? 0 : 1u << bits, 0);
}

void MatchFinder::Rebase(uint32_t shift)
{
    auto down = [shift](uint32_t &v) { v = v > shift ? v - shift : 0; };
    std::for_each(head.begin(), head.end(), down);
    std::for_each(chain.begin(), chain.end(), down);
    std::for_each(left.begin(), left.end(), down);
    std::for_each(right.begin(), right.end(), down);
    std::for_each(head2.begin(), head2.end(), down);
    std::for_each(head3.begin(), head3.end(), down);
    std::for_each(head4.begin(), head4.end(), down);
}

void MatchFinder::Insert(const uint8_t *buf, uint32_t pos, uint32_t end)
{
    if (fast) {
        if (pos + 4 <= end) {
            uint32_t h = Hash4(buf + pos, hashBits);
            chain[pos & chainMask] = head[h];
            head[h] = pos + 1;
        }
        return;
    }
    if (pos + 2 > end)
        return;
    head2[Pair(buf + pos, pairBits)] = pos + 1;
    if (pos + 3 > end)
        return;
    head3[Hash3(buf + pos, hashBits)] = pos + 1;
    if (pos + 5 > end)
        return;
    if (tree) {
        if (pos + 4 <= end)
            TreeWalk(buf, pos, end, 0, INSERT_DEPTH, 0, LZ_MAX_MATCH, nullptr);
        return;
    }
    head4[Hash4(buf + pos, hashBits)] = pos + 1;
    uint32_t h = Hash5(buf + pos, hashBits);
    chain[pos & chainMask] = head[h];
    head[h] = pos + 1;
}

uint32_t MatchFinder::Find(const uint8_t *buf, uint32_t pos, uint32_t end, uint32_t maxLength, uint32_t depth,
                           uint32_t nice, Match *out)
{
    uint32_t count = 0;
    uint32_t limit = std::min(std::min(end - pos, maxLength), (uint32_t)LZ_MAX_MATCH);
    if (limit < 2 || pos + 5 > end) {
        Insert(buf, pos, end);
        return 0; /* the last bytes of the stream are left to literals */
    }
    if (fast)
        return FindFast(buf, pos, end, limit, depth, nice, out);
    const uint8_t *cur = buf + pos;
    uint32_t best = 1;
    nice = std::min(nice, limit);

    uint32_t pair = Pair(cur, pairBits);
    uint32_t near = head2[pair];
    head2[pair] = pos + 1;
    if (near != 0 && pos - (near - 1) <= SHORT_REACH && buf[near - 1] == cur[0] && buf[near] == cur[1]) {
        out[count++] = {2, pos - (near - 1)};
        best = 2;
    }

    uint32_t h3 = Hash3(cur, hashBits);
    uint32_t near3 = head3[h3];
    head3[h3] = pos + 1;
    if (tree) {
        if (best < limit && near3 != 0 && pos - (near3 - 1) <= LZ_WINDOW) {
            uint32_t length = CommonLength(buf + near3 - 1, cur, std::min(limit, 3u));
            if (length == 3) {
                best = 3;
                out[count++] = {3, pos - (near3 - 1)};
            }
        }
        return count + TreeWalk(buf, pos, end, limit, depth, nice, best, out + count);
    }
    uint32_t h4 = Hash4(cur, hashBits);
    uint32_t near4 = head4[h4];
    head4[h4] = pos + 1;
    uint32_t h = Hash5(cur, hashBits);
    uint32_t candidate = head[h];
    chain[pos & chainMask] = candidate;
    head[h] = pos + 1;

    /* the nearest 3- and 4-byte keys, for short matches the chain skips */
    for (uint32_t nearK : {near3, near4}) {
        if (best < limit && nearK != 0 && pos - (nearK - 1) <= LZ_WINDOW && buf[nearK - 1 + best] == cur[best]) {
            uint32_t length = CommonLength(buf + nearK - 1, cur, limit);
            if (length >= 3 && length > best) {
                best = length;
                out[count++] = {length, pos - (nearK - 1)};
            }
        }
    }
    if (best >= nice)
        return count;

    uint32_t last = pos + 1;
    while (candidate != 0 && depth-- > 0) {
        uint32_t at = candidate - 1;
        if (candidate >= last || pos - at > LZ_WINDOW)
            break; /* stale link or out of reach */
        last = candidate;
        const uint8_t *from = buf + at;
        if (from[best] == cur[best] && from[0] == cur[0] && from[1] == cur[1]) {
            uint32_t length = CommonLength(from, cur, limit);
            if (length > best) {
                best = length;
                out[count++] = {length, pos - at};
                if (length >= nice)
                    break;
                if (length >= GOOD_LENGTH && depth > 4)
                    depth = 4; /* long enough: a few more tries only */
            }
        }
        candidate = chain[at & chainMask];
    }
    return count;
}

/*
 * Inserts pos at the root of its key's tree, rebuilding the path below it:
 * the tree orders the strings of the key lexicographically (over up to
 * LZ_MAX_MATCH bytes) and newer above older, so the walk meets the newest
 * string of every common length first. Each candidate's length is counted
 * from its first byte, so a tree cut short (by depth, or strings that end
 * near the buffer's end) costs only matches, never a wrong one. Writes the
 * matches longer than best, each longer than the last, to out when out is
 * not null; limit caps their length.
 */
uint32_t MatchFinder::TreeWalk(const uint8_t *buf, uint32_t pos, uint32_t end, uint32_t limit, uint32_t depth,
                               uint32_t nice, uint32_t best, Match *out)
{
    const uint8_t *cur = buf + pos;
    uint32_t order = std::min(end - pos, (uint32_t)LZ_MAX_MATCH); /* bytes the ordering compares */
    uint32_t h = Hash4(cur, hashBits);
    uint32_t candidate = head[h];
    head[h] = pos + 1;
    uint32_t *below = &left[pos & chainMask];  /* where the next smaller string hangs */
    uint32_t *above = &right[pos & chainMask]; /* and the next larger one */
    uint32_t count = 0;
    for (;;) {
        uint32_t at = candidate - 1;
        if (candidate == 0 || depth-- == 0 || pos - at > LZ_WINDOW || at >= pos) {
            *below = 0;
            *above = 0;
            return count;
        }
        uint32_t length = CommonLength(buf + at, cur, std::min(order, end - at));
        uint32_t usable = std::min(length, limit);
        if (out && usable > best) {
            best = usable;
            out[count++] = {usable, pos - at};
        }
        if (length >= order || at + length >= end) {
            /* the same string as far as the ordering looks: pos takes its place */
            *below = left[at & chainMask];
            *above = right[at & chainMask];
            return count;
        }
        if (out && usable >= nice) {
            /* long enough: the search stops, and the strings below this
               one leave the tree, which stays in order */
            *below = 0;
            *above = 0;
            return count;
        }
        if (buf[at + length] < cur[length]) {
            *below = candidate;
            below = &right[at & chainMask];
            candidate = *below;
        } else {
            *above = candidate;
            above = &left[at & chainMask];
            candidate = *above;
        }
    }
}

uint32_t MatchFinder::FindFast(const uint8_t *buf, uint32_t pos, uint32_t end, uint32_t limit, uint32_t depth,
                               uint32_t nice, Match *out)
{
    (void)end;
    const uint8_t *cur = buf + pos;
    uint32_t h = Hash4(cur, hashBits);
    uint32_t candidate = head[h];
    chain[pos & chainMask] = candidate;
    head[h] = pos + 1;
    // Starting at 3 means that only matches of 4 bytes or more are reported, in line with the
    // 4-byte key.
    uint32_t best = 3, count = 0, last = pos + 1;
    nice = std::min(nice, limit);
    while (candidate != 0 && depth-- > 0) {
        uint32_t at = candidate - 1;
        if (candidate >= last || pos - at > LZ_WINDOW)
            break;
        last = candidate;
        const uint8_t *from = buf + at;
        // Unlike in Find, best can start at or above limit here, when only 2 or 3 bytes may be
        // matched, so it is checked before cur[best] is used.
        if (best < limit && from[best] == cur[best] && from[0] == cur[0]) {
            uint32_t length = CommonLength(from, cur, limit);
            if (length > best) {
                best = length;
                out[count++] = {length, pos - at};
                if (length >= nice)
                    break;
            }
        }
        candidate = chain[at & chainMask];
    }
    return count;
}

} // namespace qel
