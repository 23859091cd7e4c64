#include "script_check.h"

#include <algorithm>

#include "check/checks.h"
#include "check/walk.h"

namespace qel {

namespace {

/* The checks of the whole script, in the order their messages come on
   one line. */
const ScriptCheck scriptChecks[] = {
    CheckExtract,
    CheckMasks,
    CheckDialogsClose,
    CheckUnopenedDialogs,
    CheckVariables,
};

} // namespace

std::vector<Diagnostic> CheckScript(const std::string &script, const ModuleResources &module,
                                    const std::vector<std::string> *archiveNames)
{
    ScriptModel model(script, module);
    model.archiveNames = archiveNames;
    if (Walk(model).Run()) {
        Reach(model);
        for (ScriptCheck check : scriptChecks)
            check(model);
    }
    std::stable_sort(model.found.begin(), model.found.end(),
                     [](const Diagnostic &a, const Diagnostic &b) { return a.line < b.line; });
    return model.found;
}

} // namespace qel
