/*
 * Match finder over the stream's bytes, reaching back over the whole 1 MiB
 * window. Positions are indices into the caller's buffer; the buffer may be
 * slid forward between entries by a multiple of the chain size. The tables
 * are sized to the stream, so that small entries cost little. Three forms:
 * the fast one has a 4-byte hash chain only; the full one keys its chain on
 * 5 bytes and keeps the nearest 2-, 3- and 4-byte keys aside; the tree one
 * (for the optimal parse) keeps a binary tree of the strings of each 4-byte
 * key, which yields the longest matches in a few steps, and the nearest 2-
 * and 3-byte keys aside.
 */
#ifndef QEL_PACK_MATCH_FINDER_H
#define QEL_PACK_MATCH_FINDER_H

#include <cstdint>
#include <cstring>
#include <vector>

namespace qel {

enum : uint32_t {
    LZ_WINDOW = 0x100000,       /* the farthest distance */
    LZ_MAX_MATCH = 260,         /* the longest match any code can give */
    CHAIN_BITS = 21,
    CHAIN_SIZE = 1u << CHAIN_BITS, /* more than the window plus a match */
};

struct Match {
    uint32_t length;
    uint32_t distance;
};

/* Length of the common run of a and b, at most limit; eight bytes a step. */
inline uint32_t CommonLength(const uint8_t *a, const uint8_t *b, uint32_t limit)
{
    uint32_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        memcpy(&x, a + n, 8);
        memcpy(&y, b + n, 8);
        if (x != y) {
            uint64_t diff = x ^ y;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            return n + (uint32_t)__builtin_ctzll(diff) / 8;
#else
            return n + (uint32_t)__builtin_clzll(diff) / 8;
#endif
        }
        n += 8;
    }
    while (n < limit && a[n] == b[n])
        n++;
    return n;
}

class MatchFinder {
public:
    /* Empties the finder for a stream shorter than 1 << chainBits bytes
       (chainBits at most CHAIN_BITS, where the stream may be any length);
       fast or tree choose the form. */
    void Reset(uint32_t hashBits, uint32_t chainBits, bool fast, bool tree = false);

    uint32_t ChainBits() const { return chainBits; }

    /* Marks the tables as needing a Reset; their memory is kept for reuse. */
    void Forget() { chainBits = 0; }

    /* Moves every stored position down by shift (a multiple of CHAIN_SIZE). */
    void Rebase(uint32_t shift);

    /* Makes position pos findable; needs buf[pos..pos+4] (or fewer at end). */
    void Insert(const uint8_t *buf, uint32_t pos, uint32_t end);

    /*
     * Matches at pos (inserting pos), at most maxLength long (and not past
     * end, the end of the bytes in buf), from the nearest candidate outward
     * over up to depth candidates (tree nodes, for the tree): each one
     * longer than the last, the first of each length the nearest.
     * A two-byte match within 128 bytes comes first when there is one.
     * Stops early once a match reaches nice. Returns the count written.
     */
    uint32_t Find(const uint8_t *buf, uint32_t pos, uint32_t end, uint32_t maxLength, uint32_t depth,
                  uint32_t nice, Match *out);

private:
    uint32_t hashBits = 16;
    uint32_t chainBits = 0;
    uint32_t chainMask = 0;
    uint32_t pairBits = 16;
    bool fast = false; /* one 4-byte chain only: the fastest level */
    bool tree = false; /* a binary tree on each 4-byte key instead of the 5-byte chain */

    uint32_t FindFast(const uint8_t *buf, uint32_t pos, uint32_t end, uint32_t limit, uint32_t depth,
                      uint32_t nice, Match *out);
    uint32_t TreeWalk(const uint8_t *buf, uint32_t pos, uint32_t end, uint32_t limit, uint32_t depth,
                      uint32_t nice, uint32_t best, Match *out);
    std::vector<uint32_t> head;  /* position + 1 of the newest 5-byte key (4-byte: tree root), 0 = none */
    std::vector<uint32_t> left;  /* tree: position + 1 of the older strings below / above it */
    std::vector<uint32_t> right;
    std::vector<uint32_t> chain; /* position + 1 of the previous one with the same key */
    std::vector<uint32_t> head3; /* position + 1 of the newest 3-byte key (no chain) */
    std::vector<uint32_t> head4; /* and of the newest 4-byte key */
    std::vector<uint32_t> head2; /* position + 1 of the newest 2-byte pair (hashed) */
};

} // namespace qel

#endif
