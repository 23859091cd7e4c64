#include <algorithm>

#include "check/checks.h"

namespace qel {

/* The line of the first Include when every Include that runs comes after
   the Extract at line extract in its own block; 0 when one may run
   before it (an earlier line, or another block, whose order is not
   known here). */
static int IncludeOnlyAfter(const ScriptModel &model, int extract)
{
    int first = 0;
    for (Block *b : model.reached) {
        bool own = std::find(b->extracts.begin(), b->extracts.end(), extract) != b->extracts.end();
        for (int line : b->includes) {
            if (!own || line < extract)
                return 0;
            first = first == 0 ? line : std::min(first, line);
        }
    }
    return first;
}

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
        else if (int after = IncludeOnlyAfter(model, firstExtract))
            model.Error(firstExtract, "Extract selects nothing: the Include at line " + std::to_string(after) +
                                          " comes after it, and Extract takes the masks given before it runs; "
                                          "move the Include above the Extract");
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
