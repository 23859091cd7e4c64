#include "source_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

#include "pack/entry_names.h"

namespace qel {

namespace {

/* Upper case of the ASCII letters, as the installer compares names. */
std::string FoldCase(std::string name)
{
    for (char &c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return name;
}

/* The DOS attributes of a file or folder; read-only when the owner may not write. */
uint32_t DosAttributes(const struct stat &info)
{
    // A folder gets 0x10 alone, whatever its write permission. A file with mode 0444 gives 0x20 |
    // 0x01 = 0x21.
    if (S_ISDIR(info.st_mode))
        return 0x10;
    return 0x20 | ((info.st_mode & S_IWUSR) ? 0 : 0x01);
}

/* The names in an open folder, sorted, without "." and "..". */
std::vector<std::string> FolderNames(DIR *dir)
{
    // Takes over dir and closes it. Sorting by byte value makes the order independent of what
    // readdir returns; "B" comes before "a".
    std::vector<std::string> names;
    while (struct dirent *d = readdir(dir))
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
            names.push_back(d->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

/* The stored path of components for the exclusion masks, '/' between them. */
std::string MaskPath(const std::vector<std::string> &components)
{
    std::string path;
    for (const std::string &c : components)
        path += (path.empty() ? "" : "/") + c;
    return path;
}

/* Why two files cannot both be stored: one name in the archive, or two
   that the installer's systems hold as one. */
std::string SameNameRefusal(const SourceEntry &first, const SourceEntry &second)
{
    std::string both = "cannot store both \"" + first.hostPath + "\" and \"" + second.hostPath + "\": ";
    if (first.name == second.name)
        return both + "both would be stored as \"" + first.name +
               "\" (a file given by its path is stored under its own name; give the folders above them instead)";
    return both + "their names differ only in letter case, and the installer's systems hold them as one";
}

struct Collector {
    const SkipTest &skip;
    PathMasks &exclusions;
    Collected out;
    std::map<std::string, size_t> seen; /* upper-cased name -> its entry in out.entries */
    std::vector<std::string> refusals;       /* why each name cannot be stored */
    std::vector<std::string> missing;        /* the paths given that cannot be packed at all */
    // Works as a stack: a folder is on it only while its contents are walked, so two sibling links
    // to one folder are both stored.
    std::vector<std::pair<dev_t, ino_t>> folders; /* the folders being walked, outermost first */

    void PassOver(const std::string &hostPath, const std::string &why, bool unreadable)
    {
        out.warnings.push_back("passed over \"" + hostPath + "\": " + why);
        out.unreadable += unreadable;
    }

    /* Adds one path, links followed. Given at the top, a path that is not
       there is refused rather than passed over. */
    void Add(const std::string &hostPath, std::vector<std::string> &components, bool top)
    {
        struct stat info;
        if (lstat(hostPath.c_str(), &info) != 0) {
            if (top)
                missing.push_back("cannot read \"" + hostPath + "\": " + std::strerror(errno));
            else
                PassOver(hostPath, std::strerror(errno), true);
            return;
        }
        if (S_ISLNK(info.st_mode) && stat(hostPath.c_str(), &info) != 0) {
            PassOver(hostPath, errno == ENOENT ? "a link to nothing"
                               : errno == ELOOP ? "a link that leads round in a circle"
                                                : std::string("a link that cannot be followed: ") + std::strerror(errno),
                     errno != ENOENT && errno != ELOOP);
            return;
        }
        if (skip(hostPath) || (!components.empty() && exclusions.Matches(MaskPath(components))))
            return;
        if (S_ISDIR(info.st_mode))
            AddFolder(hostPath, components, info);
        else if (S_ISREG(info.st_mode))
            AddFile(hostPath, components, info);
        else if (top)
            missing.push_back("cannot store \"" + hostPath + "\": it is neither a file nor a folder");
        else
            PassOver(hostPath, "neither a file nor a folder", false);
    }

    void AddFile(const std::string &hostPath, const std::vector<std::string> &components, const struct stat &info)
    {
        // Opened only to learn whether it can be read, so that a failure becomes a warning here
        // and no entry is made.
        int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            PassOver(hostPath, std::strerror(errno), true);
            return;
        }
        close(fd);
        AddEntry(hostPath, components, info);
    }

    void AddFolder(const std::string &hostPath, std::vector<std::string> &components, const struct stat &info)
    {
        // Device and inode identify a folder whatever path led to it. With a/b/up linking to a,
        // the stack holds a and a/b when up is reached; it matches a, and the walk stops before an
        // entry is added.
        for (const auto &[device, inode] : folders)
            if (device == info.st_dev && inode == info.st_ino) {
                PassOver(hostPath, "a link back to a folder it lies in, which would repeat for ever", false);
                return;
            }
        DIR *dir = opendir(hostPath.c_str());
        if (!dir) {
            PassOver(hostPath, std::strerror(errno), true);
            return;
        }
        // No components means the contents are stored without a prefix, so the folder itself gets
        // no entry. A refused name does not stop the walk, and problems further down are still
        // reported.
        if (!components.empty())
            AddEntry(hostPath, components, info);
        folders.push_back({info.st_dev, info.st_ino});
        std::string prefix = hostPath.empty() || hostPath.back() == '/' ? hostPath : hostPath + "/";
        // The names are all read and dir is closed before the first recursion, so nesting depth
        // does not use up open descriptors.
        for (const std::string &name : FolderNames(dir)) {
            // One vector is shared by the whole recursion; each push needs its pop, or later
            // siblings would get a wrong stored path.
            components.push_back(name);
            Add(prefix + name, components, false);
            components.pop_back();
        }
        folders.pop_back();
    }

    void AddEntry(const std::string &hostPath, const std::vector<std::string> &components, const struct stat &info)
    {
        SourceEntry entry;
        entry.hostPath = hostPath;
        try {
            entry.name = ArchiveName(components);
        } catch (const NameError &e) {
            refusals.push_back(e.what());
            return;
        }
        entry.directory = S_ISDIR(info.st_mode);
        entry.size = entry.directory ? 0 : uint64_t(info.st_size);
        entry.modified = info.st_mtime;
        entry.attributes = DosAttributes(info);
        auto [at, fresh] = seen.emplace(FoldCase(entry.name), out.entries.size());
        if (!fresh) {
            const SourceEntry &first = out.entries[at->second];
            if (first.hostPath != hostPath)
                refusals.push_back(SameNameRefusal(first, entry));
            return; /* the same path given twice is stored once */
        }
        out.entries.push_back(std::move(entry));
    }
};

/* The path without trailing slashes ("/" stays "/"). */
std::string TrimSlashes(std::string path)
{
    // Without this, "dir/" would have an empty last component and lose its prefix; it also makes
    // "dir" and "dir/" the same host path for the duplicate check.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

/* The last component of a path, or "" when the path names its contents. */
std::string OwnName(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return last == "." || last == ".." ? "" : last;
}

} // namespace

void LeaveOutImpliedFolders(std::vector<SourceEntry> &entries)
{
    std::unordered_set<std::string> parents;
    for (const SourceEntry &e : entries) {
        size_t cut = e.name.rfind('\\');
        if (cut != std::string::npos)
            parents.insert(e.name.substr(0, cut));
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const SourceEntry &e) {
                                     return e.directory && e.attributes == 0x10 && parents.count(e.name) != 0;
                                 }),
                  entries.end());
}

Collected CollectSources(const std::vector<std::string> &paths, const SkipTest &skip, PathMasks &exclusions)
{
    Collector collector{skip, exclusions, {}, {}, {}, {}, {}};
    for (const std::string &given : paths) {
        if (given.empty()) {
            collector.missing.push_back("cannot read an empty path");
            continue;
        }
        std::string path = TrimSlashes(given);
        std::vector<std::string> components;
        std::string own = OwnName(path);
        if (!own.empty())
            components.push_back(own);
        collector.Add(path, components, true);
    }
    /* a path mistyped needs no renaming: it is named alone */
    std::string all;
    for (const std::string &refusal : collector.missing)
        all += (all.empty() ? "" : "\nqel: ") + refusal;
    for (const std::string &refusal : collector.refusals)
        all += (all.empty() ? "" : "\nqel: ") + refusal;
    if (!collector.refusals.empty()) {
        const char *them = collector.refusals.size() == 1 ? "it" : "them";
        all += std::string("\nqel: rename ") + them + ", or leave " + them + " out with --exclude MASK";
    }
    if (!all.empty())
        throw SourceError(all);
    return std::move(collector.out);
}

} // namespace qel
