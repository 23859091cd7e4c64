/*
 * The names of the files an installer will carry, as its script's masks
 * see them (code page 1252, backslashes), for the check of the masks.
 */
#ifndef QEL_TOOLS_ARCHIVE_NAMES_H
#define QEL_TOOLS_ARCHIVE_NAMES_H

#include <string>
#include <vector>

#include "source_tree.h"

/* The files among the entries qel a packs. */
std::vector<std::string> ScriptNames(const std::vector<qel::SourceEntry> &entries);

/* The files of the archive OpenArchive opened; the stream's position is lost. */
std::vector<std::string> ArchiveScriptNames();

#endif
