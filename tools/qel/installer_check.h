/*
 * What every way of making an installer checks first (qel a --sfx, qel
 * sfx) and qel lint checks alone: that the module is one, and that the
 * script the installer will run suits the module's dialogs.
 */
#ifndef QEL_TOOLS_INSTALLER_CHECK_H
#define QEL_TOOLS_INSTALLER_CHECK_H

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "module_resources.h"
#include "pack/archive_format.h"
#include "script_check.h"

namespace qel {

/* The whole content of a file, which must have the size expected; throws
   SourceError. */
Bytes ReadWholeFile(const std::string &path, uint64_t expected);

/* A module: its bytes (a file the installer can start from: at most
   MaxModuleSize) and its resources. */
struct Module {
    std::string path;
    Bytes bytes;
    ModuleResources resources;
};

/* Reads the module at path; throws SourceError saying why it is none, or
   why an archive joined to it would not be found (joined: it is read to
   make an installer, rather than only for its dialogs). */
Module ReadModule(const std::string &path, bool joined);

/* A script and where it came from, for messages ("install.txt"). */
struct Script {
    std::string source;
    std::string text;
};

/* Prints the diagnostics as "source:line: text" (a warning's text begins
   "warning: "); returns how many are errors. */
size_t PrintDiagnostics(std::FILE *to, const std::string &source, const std::vector<Diagnostic> &found);

/* "2 errors and 1 warning", "1 warning", "no problems". */
std::string Tally(size_t errors, size_t warnings);

/*
 * Checks the script an installer of the module will run: the module's own
 * script resource when it has one (which wins over the comment: a warning
 * says so), else the comment, its masks against the names of the files
 * the installer carries (archiveNames). Prints what it finds; throws SourceError
 * when the installer is to be refused (errors, or no script at all, which
 * advice says how to give).
 */
void CheckInstallerScript(const Module &module, const std::optional<Script> &comment, const std::string &advice,
                          const std::vector<std::string> &archiveNames);

/* The CRC-32 of the script resource of a module (its final bytes, as the
   installer will carry them) into crc; false when it has none. Throws
   ModuleError. */
bool ScriptResourceCrc(const Bytes &module, uint32_t &crc);

} // namespace qel

#endif
