/*
 * An install script's lines and tokens as the installer reads them
 * (docs/SCRIPT.md): lines end at LF, CR or both, leading white space is
 * dropped, blank and comment lines are passed over, a line keeps 255
 * characters; tokens are split at white space and commas, a quoted one
 * runs to its closing quotation mark. Nothing is expanded.
 */
#ifndef QEL_TOOLS_SCRIPT_LINES_H
#define QEL_TOOLS_SCRIPT_LINES_H

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

struct ScriptLine {
    int number;       /* in the file, from 1 */
    std::string text; /* from its first non-blank character, at most 255 */
    bool cut;         /* the line was longer */
};

/* The lines the installer reads, in order: neither blank nor comments.
   The script ends at a NUL byte. */
std::vector<ScriptLine> SignificantLines(const std::string &script);

/* Token n (from 0) of a line, without its quotation marks; empty when the
   line has fewer. */
std::string Token(const std::string &line, int n);

/* Leading blanks, a sign and decimal digits, as the installer reads a
   number; 0 without digits. */
int32_t ScriptNumber(const std::string &text);

/* True when the text has decimal digits after its blanks and sign. */
bool HasNumber(const std::string &text);

bool IsScriptBlank(char c);

} // namespace qel

#endif
