/*
 * The builder's check of an install script against the module it will run
 * in: what would make the installer run nothing, ignore a line, open a
 * dialog it does not have, or never install or close. Errors refuse the
 * build; warnings are printed. The checks themselves are in check/
 * (check/checks.h: where a new one goes).
 */
#ifndef QEL_TOOLS_SCRIPT_CHECK_H
#define QEL_TOOLS_SCRIPT_CHECK_H

#include <string>
#include <vector>

#include "module_resources.h"

namespace qel {

struct Diagnostic {
    int line; /* in the script file, from 1 */
    bool error;
    std::string text;
    int column = 0; /* in the line, counting characters from 1; 0 for the whole line */
};

/*
 * Checks the script (its bytes, UTF-8 or code page 1252, read as the
 * installer reads them: script_text.h) for the module's dialogs: every
 * character one it can show; the start line and the main block; every command known
 * ("did you mean" for a near miss); blocks that balance and belong to
 * something; every dialog opened or given blocks exists, and every control
 * its blocks name; Extract runs and selects something; every dialog opened
 * can close. With the names of the files the installer will carry
 * (archiveNames: code page 1252, backslashes, as the installer matches
 * them), its Include and Exclude masks are tried on them: a mask that
 * matches nothing, or misses names a reader would take it to match. Sorted
 * by line.
 */
std::vector<Diagnostic> CheckScript(const std::string &script, const ModuleResources &module,
                                    const std::vector<std::string> *archiveNames = nullptr);

} // namespace qel

#endif
