/*
 * What `qel a` packs: the files and folders below the paths given, in the
 * order they are stored (a folder before its contents, names sorted), with
 * their archive names and DOS metadata.
 */
#ifndef QEL_TOOLS_SOURCE_TREE_H
#define QEL_TOOLS_SOURCE_TREE_H

#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

struct SourceEntry {
    std::string hostPath;  /* where to read it */
    std::string name;      /* archive name: code page 437, backslashes */
    bool directory = false;
    uint64_t size = 0;
    std::time_t modified = 0;
    uint32_t attributes = 0; /* DOS bits: 0x10 folder, 0x20 file, 0x01 read-only */
};

/* A path that cannot be read or stored; what() says which and why. */
struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* Says whether a host path must be left out (the archive being written). */
using SkipTest = std::function<bool(const std::string &hostPath)>;

/*
 * Every entry below paths. A folder is stored under its own name with its
 * contents below it ("dir" gives "dir", "dir\a.txt", ...); ".", ".." and the
 * root give their contents without a prefix; a file is stored under its own
 * name. Links to files are stored as the file; links to folders are not
 * followed. Throws SourceError or NameError.
 */
std::vector<SourceEntry> CollectSources(const std::vector<std::string> &paths, const SkipTest &skip);

} // namespace qel

#endif
