#include <algorithm>

#include "check/checks.h"

namespace qel {

/* The first Extract that runs needs an Include that runs; an Extract only
   in blocks that never run, or none at all, installs nothing. */
void CheckExtract(ScriptModel &model)
{
    int firstExtract = 0;
    bool included = false;
    for (Block *b : model.reached) {
        for (int line : b->extracts)
            firstExtract = firstExtract == 0 ? line : std::min(firstExtract, line);
        included = included || !b->includes.empty();
    }
    if (firstExtract != 0) {
        if (!included)
            model.Error(firstExtract, "Extract selects nothing: no Include runs (Include *.* selects every file)");
        return;
    }
    for (const auto &b : model.blocks)
        if (!b->extracts.empty()) {
            model.Error(b->extracts[0], "this Extract never runs: no block that runs opens the dialog " +
                                            Quoted(b->shown) + "; the installer would install nothing");
            return;
        }
    model.Error(model.startLine, "the script has no Extract, so the installer installs nothing");
}

} // namespace qel
