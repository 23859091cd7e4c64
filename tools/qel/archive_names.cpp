/*
 * Collects the names of the files, directories left out, either from entries about to be packed or
 * from the headers of the open archive.
 */
#include "archive_names.h"

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "pack/entry_names.h"
#include "platform/linux/codepages.h"

/* The installer's names are UTF-8, as the header walk makes them. */
std::vector<std::string> ScriptNames(const std::vector<qel::SourceEntry> &entries)
{
    std::vector<std::string> names;
    for (const qel::SourceEntry &e : entries)
        if (!e.directory)
            names.push_back(e.name);
    return names;
}

std::vector<std::string> ArchiveScriptNames()
{
    std::vector<std::string> names;
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    while (ReadFileHeader() > 0) {
        NormaliseAttributes();
        // A part continued from an earlier volume is passed over, as its file began there.
        if (!IsDirectoryAttribute(entryState.attributes) && !(entryState.flags & ENTRY_CONTINUED_FROM))
            names.push_back(entryState.entryName);
        // Jumps to the next header without reading the packed data.
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
    return names;
}
