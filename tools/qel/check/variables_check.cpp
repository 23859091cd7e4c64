#include <algorithm>

#include "check/checks.h"
#include "near_miss.h"

namespace qel {

/* A variable read but never set is always 0: a misspelt name, most often. */
void CheckVariables(ScriptModel &model)
{
    std::vector<std::string> known(installerVariables);
    for (const auto &entry : model.variablesSet)
        known.push_back(entry.first);
    std::set<std::string> said;
    for (const auto &[name, line] : model.variablesRead) {
        if (std::find(known.begin(), known.end(), name) != known.end() || !said.insert(name).second)
            continue;
        std::string near = NearMiss(name, known);
        model.Warning(line, "the variable " + Quoted(name) + " is never set, so it is always 0" +
                                (near.empty() ? std::string() : "; did you mean " + Quoted(near) + "?"));
    }
}

} // namespace qel
