#include "pack/match_finder.h"

#include <algorithm>

namespace qel {

enum { SHORT_REACH = 128 };

static inline uint32_t Hash3(const uint8_t *p, uint32_t bits)
{
    uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
    return (v * 2654435761u) >> (32 - bits);
}

static inline uint32_t Pair(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8;
}

void MatchFinder::Reset(uint32_t bits)
{
    hashBits = bits;
    head.assign(1u << bits, 0);
    chain.assign(CHAIN_SIZE, 0);
    head2.assign(1u << 16, 0);
}

void MatchFinder::Rebase(uint32_t shift)
{
    auto down = [shift](uint32_t &v) { v = v > shift ? v - shift : 0; };
    std::for_each(head.begin(), head.end(), down);
    std::for_each(chain.begin(), chain.end(), down);
    std::for_each(head2.begin(), head2.end(), down);
}

void MatchFinder::Insert(const uint8_t *buf, uint32_t pos, uint32_t end)
{
    if (pos + 2 > end)
        return;
    head2[Pair(buf + pos)] = pos + 1;
    if (pos + 3 > end)
        return;
    uint32_t h = Hash3(buf + pos, hashBits);
    chain[pos & (CHAIN_SIZE - 1)] = head[h];
    head[h] = pos + 1;
}

uint32_t MatchFinder::Find(const uint8_t *buf, uint32_t pos, uint32_t end, uint32_t maxLength, uint32_t depth,
                           uint32_t nice, Match *out)
{
    uint32_t count = 0;
    uint32_t limit = std::min(std::min(end - pos, maxLength), (uint32_t)LZ_MAX_MATCH);
    if (limit < 2) {
        Insert(buf, pos, end);
        return 0;
    }
    const uint8_t *cur = buf + pos;
    uint32_t best = 1;
    uint32_t near = head2[Pair(cur)];
    if (near != 0 && pos - (near - 1) <= SHORT_REACH) {
        out[count++] = {2, pos - (near - 1)};
        best = 2;
    }
    head2[Pair(cur)] = pos + 1;
    if (pos + 3 > end)
        return count;
    nice = std::min(nice, limit);
    uint32_t h = Hash3(cur, hashBits);
    uint32_t candidate = head[h];
    chain[pos & (CHAIN_SIZE - 1)] = candidate;
    head[h] = pos + 1;
    uint32_t last = pos + 1;
    if (limit < 3)
        return count;
    while (candidate != 0 && depth-- > 0) {
        uint32_t at = candidate - 1;
        if (candidate >= last || pos - at > LZ_WINDOW)
            break; /* stale link or out of reach */
        last = candidate;
        const uint8_t *from = buf + at;
        if (from[best] == cur[best] && from[0] == cur[0] && from[1] == cur[1]) {
            uint32_t length = 2;
            while (length < limit && from[length] == cur[length])
                length++;
            if (length > best) {
                best = length;
                out[count++] = {length, pos - at};
                if (length >= nice)
                    break;
            }
        }
        candidate = chain[at & (CHAIN_SIZE - 1)];
    }
    return count;
}

} // namespace qel
