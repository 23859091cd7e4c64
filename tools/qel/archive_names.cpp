#include "archive_names.h"

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "pack/entry_names.h"
#include "platform/linux/codepages.h"

/* A stored name (code page 437) in the installer's code page. */
static std::string InstallerName(const std::string &oemName)
{
    std::string shown = qel::ShowName(oemName);
    std::vector<char> text(shown.size() + 1);
    return Utf8ToAnsi(shown.c_str(), text.data(), text.size(), 0) < 0 ? oemName : std::string(text.data());
}

std::vector<std::string> ScriptNames(const std::vector<qel::SourceEntry> &entries)
{
    std::vector<std::string> names;
    for (const qel::SourceEntry &e : entries)
        if (!e.directory)
            names.push_back(InstallerName(e.name));
    return names;
}

std::vector<std::string> ArchiveScriptNames()
{
    std::vector<std::string> names;
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    while (ReadFileHeader() > 0) {
        NormaliseAttributes();
        if (!IsDirectoryAttribute(entryState.attributes) && !(entryState.flags & ENTRY_CONTINUED_FROM))
            names.push_back(InstallerName(entryState.entryName));
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
    return names;
}
