/*
 * Fills a table of edit distances for the word and each candidate, then keeps the closest
 * candidate within a limit that grows with the word's length.
 */
#include "near_miss.h"

#include <algorithm>

namespace qel {

namespace {

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

/* Edits from a to b (insertions, deletions, changes, swaps of neighbours). */
size_t EditDistance(const std::string &a, const std::string &b)
{
    // d[i][j] is the distance between the first i letters of a and the first j of b.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); i++)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); j++)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); i++)
        for (size_t j = 1; j <= b.size(); j++) {
            size_t change = Upper(a[i - 1]) == Upper(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap costs one edit: "ab" and "ba" would otherwise be two changes apart.
            if (i > 1 && j > 1 && Upper(a[i - 1]) == Upper(b[j - 2]) && Upper(a[i - 2]) == Upper(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

} // namespace

std::string NearMiss(const std::string &word, const std::vector<std::string> &candidates)
{
    // A word of 7 letters allows 2 edits, one of 2 letters allows 1.
    size_t allowed = std::max<size_t>(1, word.size() / 3);
    std::string best;
    size_t bestDistance = allowed + 1;
    for (const std::string &candidate : candidates) {
        size_t distance = EditDistance(word, candidate);
        if (distance < bestDistance && distance < word.size()) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace qel
