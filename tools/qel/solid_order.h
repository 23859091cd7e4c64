/*
 * The order in which a solid archive stores its files: alike files side by
 * side, so that each finds what it shares with the others within the
 * window of the files just before it.
 */
#ifndef QEL_TOOLS_SOLID_ORDER_H
#define QEL_TOOLS_SOLID_ORDER_H

#include <vector>

#include "source_tree.h"

namespace qel {

/* Folders first, in the order given, then the files, alike ones together;
   entries whose files fit one window all together are left as they are. */
void OrderForSolid(std::vector<SourceEntry> &entries);

} // namespace qel

#endif
