/*
 * Makes an existing archive ready to be added to by unpacking its entries, so that they can be
 * packed again beside the new ones. The ArchiveUpdate constructor chooses between adding, starting
 * afresh and refusing; when adding, it records the old comment, solidity, attributes and whether a
 * password is needed. Merge then unpacks the old entries into a scratch folder and rewrites the
 * caller's list. The destructor removes that folder, so the object must outlive the packing of the
 * merged list. Where the constructor returned before setting adding, Merge leaves the list as it
 * was.
 */
#include "archive_update.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sys/stat.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "extract/release.h"
#include "archive/volume.h"
#include "archive_comment.h"
#include "module_resources.h"
#include "run/fatal.h"
#include "run/run_state.h"
#include "tool.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

namespace qel {

namespace {

const std::string afreshAdvice = "--replace writes a new archive in its place";

/* Closes what TryOpenArchive left open, and the decoder's buffers (the
   input buffer too: the extraction that follows allocates its own). */
struct OpenedArchive {
    ~OpenedArchive()
    {
        ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
        std::free(decoder.inputBuffer);
        decoder.inputBuffer = nullptr;
    }
};

/* The comment of the open archive; throws when it is damaged. */
std::optional<Bytes> ReadOldComment(const std::string &path)
{
    AllocateUnpackBuffers();
    std::string text;
    CommentState state = ReadArchiveComment(text);
    if (state == CommentState::DAMAGED)
        throw UpdateRefused("the comment of \"" + path + "\" is damaged, so qel a cannot keep it: give a new one with -z, or " +
                                afreshAdvice, EXIT_DAMAGED);
    if (state == CommentState::NONE)
        return std::nullopt;
    // A comment that is present but empty still gives a value here, which keeps it distinct from
    // having none.
    return Bytes(text.begin(), text.end());
}

/* Removes a folder and everything below it, read-only folders too. */
void RemoveTree(const std::string &folder)
{
    std::error_code failed;
    // A folder gets its owner's rights before the increment descends into it; without them a
    // read-only folder could not be listed or emptied. Errors land in failed instead of being
    // thrown, because a destructor calls this.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, failed);
         !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed))
        if (it->is_directory(failed))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, failed);
    std::filesystem::remove_all(folder, failed);
}

} // namespace

ArchiveUpdate::ArchiveUpdate(const std::string &archive, StartAfresh afresh, bool moduleGiven) : path(archive)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || afresh == StartAfresh::FORCE)
        return; /* nothing there (a path that cannot be written fails later, when it is) */
    if (!S_ISREG(info.st_mode))
        throw UpdateRefused("\"" + path + "\" is not a file", EXIT_REFUSED);
    ArchiveOpening opened = TryOpenArchive(path);
    // Declared once the opening has been tried, so that every return and throw below closes the
    // archive again.
    OpenedArchive closing;
    switch (opened) {
    case ArchiveOpening::NO_ARCHIVE:
        throw UpdateRefused("\"" + path + "\" is no QEL archive, and qel a writes over nothing else: give --force to "
                            "replace it with the new archive", EXIT_REFUSED);
    case ArchiveOpening::BAD_PATH:
    case ArchiveOpening::CANNOT_OPEN:
        throw UpdateRefused("cannot read \"" + path + "\" to add to it" +
                                (opened == ArchiveOpening::CANNOT_OPEN ? std::string(": ") + std::strerror(errno) : "") +
                                "; give --force to replace it with the new archive",
                            EXIT_REFUSED);
    // Unlike a file that is no archive, a damaged one may be replaced with --replace; FORCE has
    // returned before any opening.
    case ArchiveOpening::DAMAGED:
        if (afresh == StartAfresh::REPLACE)
            return;
        throw UpdateRefused("\"" + path + "\" is a damaged QEL archive, and qel a cannot add to it: " + afreshAdvice,
                            EXIT_DAMAGED);
    case ArchiveOpening::OPEN:
        break;
    }
    if (afresh == StartAfresh::REPLACE)
        return;
    // An offset above 0 means that other data, the installer's module, stands before the archive
    // in the file.
    if (archiveOffset > 0 && !moduleGiven)
        throw UpdateRefused("\"" + path + "\" is an installer: give --sfx MODULE to add to it (the module it is made "
                            "with anew), or " + afreshAdvice, EXIT_REFUSED);
    adding = true;
    solid = solidArchive != 0;
    comment = ReadOldComment(path);

    /* The entries' attributes as stored (the host's files keep only the
       read-only bit), and whether a password is needed; a split archive's
       volumes are followed as qel l follows them. */
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    // Running out of headers ends the walk only if the last entry was complete. If it continues,
    // the rest lies in the next volume, which is opened instead.
    for (bool continues = false;;) {
        if (ReadFileHeader() <= 0) {
            if (!continues)
                break;
            OpenNextVolume();
        }
        NormaliseAttributes();
        continues = (entryState.flags & ENTRY_CONTINUES) != 0;
        encrypted |= (entryState.flags & ENTRY_ENCRYPTED) != 0;
        // A split entry is recorded once, from its first part; the later parts carry
        // ENTRY_CONTINUED_FROM.
        if (!(entryState.flags & ENTRY_CONTINUED_FROM))
            attributes.emplace_back(UpperAscii(entryState.entryName), entryState.attributes);
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
}

ArchiveUpdate::~ArchiveUpdate()
{
    if (!scratch.empty())
        RemoveTree(scratch);
}

void ArchiveUpdate::Merge(std::vector<SourceEntry> &fresh, const std::string &password, const std::string &folder)
{
    if (!adding)
        return;
    if (encrypted && password.empty())
        throw UpdateRefused("\"" + path + "\" holds encrypted entries: give its password (-p, --password-file) to "
                            "add to it, or " + afreshAdvice, EXIT_REFUSED);
    std::string pattern = folder + "/.qel-add.XXXXXX";
    if (!mkdtemp(&pattern[0]))
        throw UpdateRefused("cannot make a scratch folder in \"" + folder + "\" for the entries of \"" + path +
                                "\": " + std::strerror(errno), EXIT_WRITE_ERROR);
    // Set before the extraction, so that the destructor also removes what a failed one leaves
    // behind.
    scratch = pattern;
    if (int status = ExtractEverything(path, scratch, password))
        throw UpdateRefused("cannot unpack the entries of \"" + path + "\" to keep them (above)", status);

    PathMasks none;
    std::vector<SourceEntry> old = CollectSources({scratch + "/."}, [](const std::string &) { return false; }, none).entries;
    std::map<std::string, uint32_t> stored(attributes.begin(), attributes.end());
    // Maps each folded name to its index in fresh. emplace keeps the first of two equal names, so
    // a second one is never marked as placed and goes to the end.
    std::map<std::string, size_t> freshAt;
    for (size_t i = 0; i < fresh.size(); i++)
        freshAt.emplace(UpperAscii(fresh[i].name), i);
    std::vector<bool> placed(fresh.size());
    std::vector<SourceEntry> merged;
    // With old entries a.txt, b.txt, c.txt and fresh B.TXT, d.txt, the key B.TXT finds index 0, so
    // the result is a.txt, B.TXT, c.txt and then d.txt, the one not yet placed.
    for (SourceEntry &e : old) {
        std::string key = UpperAscii(e.name);
        auto replaced = freshAt.find(key);
        if (replaced != freshAt.end()) {
            merged.push_back(fresh[replaced->second]);
            placed[replaced->second] = true;
            continue;
        }
        // The unpacked file cannot show the full DOS attributes, so those recorded from the
        // headers are put back.
        auto kept = stored.find(key);
        if (kept != stored.end())
            e.attributes = kept->second;
        merged.push_back(e);
    }
    for (size_t i = 0; i < fresh.size(); i++)
        if (!placed[i])
            merged.push_back(fresh[i]);
    fresh.swap(merged);
}

} // namespace qel
