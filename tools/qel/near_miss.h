/*
 * "Did you mean": the known word closest to a misspelt one.
 */
#ifndef QEL_TOOLS_NEAR_MISS_H
#define QEL_TOOLS_NEAR_MISS_H

#include <string>
#include <vector>

namespace qel {

/*
 * The candidate nearest to word without regard to ASCII letter case: at
 * most one edit (a letter added, dropped, changed, or two neighbours
 * swapped) for every three letters of the word, and fewer edits than the
 * word has letters. Empty when none is that near; the first of equally
 * near ones.
 */
std::string NearMiss(const std::string &word, const std::vector<std::string> &candidates);

} // namespace qel

#endif
