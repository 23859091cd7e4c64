#include "pack/huffman_builder.h"

#include <algorithm>

namespace qel {

enum { MAX_SYMBOLS = 1028 };

/* Depths of the leaves of an unlimited Huffman tree over the n used symbols
   (sorted by rising frequency), built with the two-queue method. */
static void HuffmanDepths(const uint32_t *symbols, size_t n, const uint32_t *freq, uint32_t *depth)
{
    uint64_t weight[2 * MAX_SYMBOLS];
    uint32_t parent[2 * MAX_SYMBOLS];
    for (size_t i = 0; i < n; i++)
        weight[i] = freq[symbols[i]];
    size_t leaf = 0, inner = n, next = n;
    auto take = [&]() {
        if (leaf < n && (inner >= next || weight[leaf] <= weight[inner]))
            return leaf++;
        return inner++;
    };
    while (next < 2 * n - 1) {
        size_t a = take();
        size_t b = take();
        weight[next] = weight[a] + weight[b];
        parent[a] = parent[b] = (uint32_t)next;
        next++;
    }
    uint32_t *nodeDepth = parent; /* reused from the root down: a parent comes after its children */
    nodeDepth[2 * n - 2] = 0;
    for (size_t i = 2 * n - 2; i-- > 0;)
        nodeDepth[i] = nodeDepth[parent[i]] + 1;
    for (size_t i = 0; i < n; i++)
        depth[i] = nodeDepth[i];
}

void BuildCodeLengths(const uint32_t *freq, uint32_t count, uint32_t maxLength, uint8_t *lengths)
{
    /* used symbols by rising frequency, ties by symbol: the key holds both */
    uint64_t keys[MAX_SYMBOLS];
    size_t n = 0;
    for (uint32_t s = 0; s < count; s++) {
        lengths[s] = 0;
        if (freq[s] != 0)
            keys[n++] = (uint64_t)freq[s] << 11 | s;
    }
    if (n == 0)
        return;
    if (n == 1) {
        lengths[keys[0] & 0x7FF] = 1;
        return;
    }
    std::sort(keys, keys + n);
    uint32_t symbols[MAX_SYMBOLS];
    for (size_t i = 0; i < n; i++)
        symbols[i] = (uint32_t)(keys[i] & 0x7FF);
    uint32_t depth[MAX_SYMBOLS];
    HuffmanDepths(symbols, n, freq, depth);

    /* Clamp to maxLength, then lengthen the cheapest deepest leaves until the
       Kraft sum fits, then shorten the most frequent where room is left. */
    const uint64_t full = 1ull << maxLength;
    uint64_t kraft = 0;
    for (size_t i = 0; i < n; i++) {
        depth[i] = std::min(depth[i], maxLength);
        kraft += full >> depth[i];
    }
    while (kraft > full) {
        size_t pick = n;
        for (size_t i = 0; i < n; i++) /* ascending frequency: first deepest wins */
            if (depth[i] < maxLength && (pick == n || depth[i] > depth[pick]))
                pick = i;
        kraft -= (full >> depth[pick]) >> 1;
        depth[pick]++;
    }
    for (size_t i = n; i-- > 0;) {
        while (depth[i] > 1 && kraft + (full >> depth[i]) <= full) {
            kraft += full >> depth[i];
            depth[i]--;
        }
    }
    for (size_t i = 0; i < n; i++)
        lengths[symbols[i]] = (uint8_t)depth[i];
}

void BuildCanonicalCodes(const uint8_t *lengths, uint32_t count, uint16_t *codes)
{
    uint32_t n[MAX_CODE_LENGTH + 1] = {0};
    for (uint32_t s = 0; s < count; s++)
        n[lengths[s]]++;
    n[0] = 0;
    uint32_t next[MAX_CODE_LENGTH + 2] = {0};
    uint32_t code = 0;
    for (uint32_t length = 1; length <= MAX_CODE_LENGTH; length++) {
        code = (code + n[length - 1]) << 1;
        next[length] = code;
    }
    for (uint32_t s = 0; s < count; s++)
        codes[s] = lengths[s] != 0 ? (uint16_t)next[lengths[s]]++ : 0;
}

} // namespace qel
