/*
 * The parser: resource statements from a file's preprocessed tokens. It
 * reads DIALOG and DIALOGEX (STYLE, EXSTYLE, CAPTION, FONT and the control
 * statements), RCDATA and user types from a file or inline values, and
 * ICON, BITMAP and CURSOR by name only; string tables, menus, accelerators
 * and version information are passed over.
 */
#ifndef QEL_PLATFORM_RCGEN_PARSER_H
#define QEL_PLATFORM_RCGEN_PARSER_H

#include <string>
#include <vector>

#include "resources.h"
#include "tokens.h"

namespace rcgen {

// Appends the resources of one file's tokens to out.
void Parse(std::vector<Token> tokens, const std::string &file, std::vector<Resource> &out);

} // namespace rcgen

#endif
