/*
 * Archive entry names: built from the file system's UTF-8 path components,
 * stored in code page 437 with backslash separators, and shown back to the
 * user in UTF-8.
 */
#ifndef QEL_PACK_ENTRY_NAMES_H
#define QEL_PACK_ENTRY_NAMES_H

#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

/* A name the installer could not recreate; what() says which and why. */
struct NameError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/*
 * Joins UTF-8 components into an archive name. Throws NameError when a
 * character has no code page 437 form, or no ANSI form that the installer
 * converts it back to, when a component holds a character that is not
 * allowed in a file name there, or when the name exceeds 259 bytes.
 */
std::string ArchiveName(const std::vector<std::string> &components);

/* A stored (code page 437) name as UTF-8, for messages and listings (the
   archive reader has made its control characters question marks; any
   other is shown as Shown shows it). */
std::string ShowName(const std::string &oemName);

/* UTF-8 text (a file's path, say) with each control character shown as ^
   and a letter (^[ an escape, ^J a new line, M-^[ the C1 control 0x9B):
   no text can start a line or send a terminal a sequence. */
std::string Shown(const std::string &text);

} // namespace qel

#endif
