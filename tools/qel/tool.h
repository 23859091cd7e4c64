/*
 * The qel tool's commands and the helpers they share.
 */
#ifndef QEL_TOOLS_TOOL_H
#define QEL_TOOLS_TOOL_H

#include <cstdint>
#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

/* Exit codes beyond the installer's own (which the commands also use). */
enum { EXIT_REFUSED = 1 };

int RunAdd(const Arguments &args);
int RunList(const Arguments &args);
int RunExtract(const Arguments &args, bool testOnly);
int RunSfx(const Arguments &args);
int RunLint(const Arguments &args);

/* Writes "qel: text" and a newline to stderr (clearing a progress line). */
void Complain(const std::string &text);

/* "1 file", "2 files": the count and the word that goes with it. */
std::string Plural(uint64_t count, const std::string &one, const std::string &many);

/*
 * A file-system path as the installer's code spells it (backslashes, code
 * page 1252). Returns false when a character has no form there or the path
 * does not fit in size - 1 characters.
 */
bool ToModuleForm(const std::string &hostPath, char *out, size_t size);

/* What OpenArchive does with an archive whose integrity record does not
   hold: refuse it, or say so and go on (to list it, or to salvage it). */
enum class ArchiveCheck { INTACT, LIST, SALVAGE };

/* Opens the archive as the core's ArchiveStream, locates it and checks its
   integrity record; on failure says why and returns the exit code (2),
   else 0. *intact, when given, tells whether the record held. */
int OpenArchive(const std::string &path, ArchiveCheck check, bool *intact = nullptr);

/* Gives the core the decoder's window and input buffer (the input zeroed,
   so a cut first block reads no stale bytes); throws std::bad_alloc. */
void AllocateUnpackBuffers();

/* The same without a word: OPEN and DAMAGED leave the archive open (the
   stream in ArchiveStream), the others leave nothing open. */
enum class ArchiveOpening { OPEN, DAMAGED, NO_ARCHIVE, CANNOT_OPEN, BAD_PATH };
ArchiveOpening TryOpenArchive(const std::string &path);

/* Extracts every entry of the archive into folder (which exists), replacing
   what is there, with password for encrypted entries; the exit code as qel
   x gives it, after its messages. */
int ExtractEverything(const std::string &archive, const std::string &folder, const std::string &password);

#endif
