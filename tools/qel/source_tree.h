/*
 * What `qel a` packs: the files and folders below the paths given, in the
 * order they are stored (a folder before its contents, names sorted), with
 * their archive names and DOS metadata. Links are followed, as other
 * archivers do when they store no links: a link to a file is stored as the
 * file, a link to a folder as the folder, except a link back to a folder it
 * lies in.
 */
#ifndef QEL_TOOLS_SOURCE_TREE_H
#define QEL_TOOLS_SOURCE_TREE_H

#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "path_masks.h"

namespace qel {

struct SourceEntry {
    std::string hostPath;  /* where to read it */
    std::string name;      /* archive name: code page 437, backslashes */
    bool directory = false;
    uint64_t size = 0;
    std::time_t modified = 0;
    uint32_t attributes = 0; /* DOS bits: 0x10 folder, 0x20 file, 0x01 read-only */
};

/* A path that cannot be read or stored; what() says which and why (one
   line per refusal when there are several). */
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* Says whether a host path must be left out (the archive being written). */
using SkipTest = std::function<bool(const std::string &hostPath)>;

struct Collected {
    std::vector<SourceEntry> entries;
    std::vector<std::string> warnings; /* what was passed over, and why */
    uint64_t unreadable = 0;           /* files and folders passed over for want of reading them */
};

/*
 * Every entry below paths. A folder is stored under its own name with its
 * contents below it ("dir" gives "dir", "dir\a.txt", ...); ".", ".." and the
 * root give their contents without a prefix; a file is stored under its own
 * name. What cannot be read below a path (a link to nothing, a file or
 * folder without the right to read it, something that is neither a file
 * nor a folder, a link back to a folder it lies in) is passed over with a
 * warning. What cannot be stored (a name the installer cannot recreate,
 * names that differ only in letter case, a path given that does not exist)
 * is collected, and all of it thrown at the end as one SourceError.
 */
Collected CollectSources(const std::vector<std::string> &paths, const SkipTest &skip, PathMasks &exclusions);

/* Leaves out the folders that readers make themselves for the entries
   below them (the installer's and qel x's both do): a folder that holds an
   entry and has no attribute but the folder's (readers restore no
   folder's time). An empty folder keeps its entry. */
void LeaveOutImpliedFolders(std::vector<SourceEntry> &entries);

} // namespace qel

#endif
