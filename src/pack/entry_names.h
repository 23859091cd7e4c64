/*
 * Archive entry names: built from the file system's UTF-8 path components,
 * kept in UTF-8 with backslash separators. A file header stores the name
 * in code page 437; a name with a character that page and code page 1252
 * do not share also gets a name block (docs/FORMAT.md, 1.14) with the
 * name itself.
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
 * Joins UTF-8 components into an archive name (UTF-8, backslashes).
 * Throws NameError when a component is not valid UTF-8 or holds a
 * character that is not allowed in a file name of the installer's systems,
 * or when the name holds more than 259 characters.
 */
std::string ArchiveName(const std::vector<std::string> &components);

/* The characters of a UTF-8 name. */
size_t NameCharacters(const std::string &name);

/*
 * The name in code page 437 as a file header holds it: each character that
 * page and code page 1252 share as its byte, any other as '_'. *whole is
 * false when a character was replaced: the header then needs its name block.
 */
std::string HeaderName(const std::string &name, bool *whole);

/* UTF-8 text (a file's path, say) with each control character shown as ^
   and a letter (^[ an escape, ^J a new line, M-^[ the C1 control 0x9B):
   no text can start a line or send a terminal a sequence. */
std::string Shown(const std::string &text);

} // namespace qel

#endif
