/*
 * The checks of every line in a block, whatever its command, one row each.
 */
#include "check/checks.h"

namespace qel {

namespace {

/* The installer keeps 255 characters of a line. */
void LongLine(ScriptModel &model, const ScriptLine &line)
{
    if (line.cut)
        model.Warning(line.number, "longer than 255 characters: the installer keeps the first 255, and a command "
                                   "that takes a path, a command line or a password does nothing");
}

const LineCheck lineChecks[] = {
    LongLine,
    CheckQuotes,
    CheckExpansions,
};

} // namespace

void CheckLine(ScriptModel &model, const ScriptLine &line)
{
    for (LineCheck check : lineChecks)
        check(model, line);
}

} // namespace qel
