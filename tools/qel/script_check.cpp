/*
 * Runs the checks of a script in stages over one ScriptModel, whose found list gathers the
 * messages. The characters are looked at first, then the walk goes through the script, and only a
 * walk that succeeds is followed by Reach and the table of whole-script checks.
 */
#include "script_check.h"

#include <algorithm>

#include "check/checks.h"
#include "check/walk.h"
#include "script_text.h"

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
    ScriptModel model(ScriptText(script), module);
    model.archiveNames = archiveNames;
    // Takes the raw bytes, not the model's text: the conversion drops the byte-order mark that
    // decides how they are judged.
    for (const UnshownCharacter &c : UnshownCharacters(script))
        model.found.push_back({c.line, true,
                               "the installer cannot show " + UnshownName(c) +
                                   (c.code ? "; take it out or write the character meant"
                                           : "; save the script in UTF-8 (as the byte-order mark at its start says)"),
                               c.column});
    if (Walk(model).Run()) {
        Reach(model);
        for (ScriptCheck check : scriptChecks)
            check(model);
    }
    // Stable, so messages on one line keep the order they were found in.
    std::stable_sort(model.found.begin(), model.found.end(),
                     [](const Diagnostic &a, const Diagnostic &b) { return a.line < b.line; });
    return model.found;
}

} // namespace qel
