#include "source_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>

#include "pack/entry_names.h"

namespace qel {

namespace {

std::string Reason(const std::string &path, const std::string &what)
{
    return "cannot read \"" + path + "\": " + what;
}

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
    if (S_ISDIR(info.st_mode))
        return 0x10;
    return 0x20 | ((info.st_mode & S_IWUSR) ? 0 : 0x01);
}

/* The names in a folder, sorted, without "." and "..". */
std::vector<std::string> FolderNames(const std::string &hostPath)
{
    DIR *dir = opendir(hostPath.c_str());
    if (!dir)
        throw SourceError(Reason(hostPath, std::strerror(errno)));
    std::vector<std::string> names;
    while (struct dirent *d = readdir(dir))
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0)
            names.push_back(d->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

struct Collector {
    const SkipTest &skip;
    std::vector<SourceEntry> entries;
    std::map<std::string, std::string> seen; /* upper-cased name -> host path */
    std::vector<std::string> refusedNames;   /* why each name cannot be stored */

    /* Adds one path (link to file followed, link to folder only at the top). */
    void Add(const std::string &hostPath, std::vector<std::string> &components, bool top)
    {
        struct stat info;
        if (lstat(hostPath.c_str(), &info) != 0)
            throw SourceError(Reason(hostPath, std::strerror(errno)));
        bool link = S_ISLNK(info.st_mode);
        if (link && stat(hostPath.c_str(), &info) != 0)
            throw SourceError(Reason(hostPath, "a link to nothing"));
        if (skip(hostPath))
            return;
        if (S_ISDIR(info.st_mode)) {
            if (link && !top)
                return; /* a link to a folder could loop; pass a folder by its own path */
            if (!components.empty())
                AddEntry(hostPath, components, info);
            AddChildren(hostPath, components);
        } else if (S_ISREG(info.st_mode)) {
            AddEntry(hostPath, components, info);
        } else if (top) {
            throw SourceError(Reason(hostPath, "neither a file nor a folder"));
        }
    }

    void AddEntry(const std::string &hostPath, const std::vector<std::string> &components,
                  const struct stat &info)
    {
        SourceEntry entry;
        entry.hostPath = hostPath;
        try {
            entry.name = ArchiveName(components);
        } catch (const NameError &e) {
            /* every such name is reported, then nothing is written */
            refusedNames.push_back(e.what());
            return;
        }
        entry.directory = S_ISDIR(info.st_mode);
        entry.size = entry.directory ? 0 : uint64_t(info.st_size);
        entry.modified = info.st_mtime;
        entry.attributes = DosAttributes(info);
        auto [at, fresh] = seen.emplace(FoldCase(entry.name), hostPath);
        if (!fresh) {
            if (at->second == hostPath)
                return; /* the same path given twice */
            throw SourceError("cannot store both \"" + at->second + "\" and \"" + hostPath +
                              "\": their names differ only in letter case");
        }
        entries.push_back(std::move(entry));
    }

    void AddChildren(const std::string &hostPath, std::vector<std::string> &components)
    {
        std::string prefix = hostPath.empty() || hostPath.back() == '/' ? hostPath : hostPath + "/";
        for (const std::string &name : FolderNames(hostPath)) {
            components.push_back(name);
            Add(prefix + name, components, false);
            components.pop_back();
        }
    }
};

/* The path without trailing slashes ("/" stays "/"). */
std::string TrimSlashes(std::string path)
{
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

std::vector<SourceEntry> CollectSources(const std::vector<std::string> &paths, const SkipTest &skip)
{
    Collector collector{skip, {}, {}, {}};
    for (const std::string &given : paths) {
        if (given.empty())
            throw SourceError("cannot read an empty path");
        std::string path = TrimSlashes(given);
        std::vector<std::string> components;
        std::string own = OwnName(path);
        if (!own.empty())
            components.push_back(own);
        collector.Add(path, components, true);
    }
    if (!collector.refusedNames.empty()) {
        std::string all;
        for (const std::string &refusal : collector.refusedNames)
            all += (all.empty() ? "" : "\nqel: ") + refusal;
        throw SourceError(all + "\nqel: rename or leave out " +
                          (collector.refusedNames.size() == 1 ? "this name" : "these names"));
    }
    return std::move(collector.entries);
}

} // namespace qel
