/*
 * An install script's text as the installer reads it: UTF-8, with or
 * without its byte-order mark, or code page 1252, told apart by the
 * installer's own rule (platform/common/text_form.h); and the characters
 * in it that the installer cannot show.
 */
#ifndef QEL_TOOLS_SCRIPT_TEXT_H
#define QEL_TOOLS_SCRIPT_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

/* The script in UTF-8, without a byte-order mark, cut at a NUL as the
   installer cuts it. */
std::string ScriptText(const std::string &bytes);

/* A character the installer cannot show, where the script has it. */
struct UnshownCharacter {
    int line, column; /* from 1, the column counting characters */
    uint32_t code;    /* its Unicode value; 0 for bytes that are no UTF-8 */
};

/* The characters of the script that no dialog can show: control
   characters but the tab and the line ends, the C1 controls (in code page
   1252, its five unassigned bytes) and the non-characters U+FFFE and
   U+FFFF; and, in a script that says it is UTF-8 by its byte-order mark,
   bytes that are no UTF-8. */
std::vector<UnshownCharacter> UnshownCharacters(const std::string &bytes);

/* What an unshown character is, for a message: "U+0081, a control
   character". */
std::string UnshownName(const UnshownCharacter &c);

/* Text for a message: each character that shows nothing (a byte-order
   mark, a zero-width space, a no-break space, a soft hyphen, a mark of
   writing direction) as its code, <U+FEFF>. */
std::string Visible(const std::string &text);

} // namespace qel

#endif
