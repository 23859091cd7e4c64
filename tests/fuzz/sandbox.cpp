/*
 * Gives a fuzz process one private folder and makes, lists, checks and removes what lies below it.
 * ProcessFolder creates the folder on first use and keeps its resolved path in processFolder,
 * which both the exit handler and a failed Require use to clean up. The tree walkers look at
 * entries with lstat, so a link counts as itself and its target is left alone. Failed checks go
 * through Require, which does not return.
 */
#include "fuzz/sandbox.h"

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/linux/host_path.h"

namespace fuzz {

static std::string processFolder;

static void RemoveProcessFolder()
{
    // Still empty when Require fails before ProcessFolder has stored the path.
    if (!processFolder.empty())
        RemoveTree(processFolder);
}

/* The folders of fuzz processes that ended without removing theirs (a
   crash ends a process at once). */
static void RemoveLeftFolders(const std::string &base)
{
    DIR *dir = opendir(base.c_str());
    if (!dir)
        return;
    // Gathered first, so that the folder does not change while it is being read.
    std::vector<std::string> left;
    while (dirent *entry = readdir(dir)) {
        int pid = 0;
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means it is
        // gone; EPERM means it runs under another user, so its folder stays. "qel-fuzz-812-Ab3dEf"
        // gives 812; zero or less would address process groups.
        if (sscanf(entry->d_name, "qel-fuzz-%d-", &pid) == 1 && pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
            left.push_back(base + "/" + entry->d_name);
    }
    closedir(dir);
    for (const std::string &path : left)
        RemoveTree(path);
}

const std::string &ProcessFolder()
{
    if (processFolder.empty()) {
        /* memory is quickest where the layer syncs what it writes */
        const char *tmp = getenv("TMPDIR");
        struct stat info;
        // An empty TMPDIR counts as unset.
        std::string base = tmp && *tmp ? tmp : stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) &&
                                                       access("/dev/shm", W_OK) == 0
                                                   ? "/dev/shm"
                                                   : "/tmp";
        RemoveLeftFolders(base);
        std::string pattern = base + "/qel-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
        // mkdtemp writes the chosen name over the X's, so it needs a writable, terminated copy.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        Require(mkdtemp(name.data()) != nullptr, "cannot make a temporary folder", pattern);
        char resolved[PATH_MAX];
        // Inside compares resolved paths as text, so a link left in this path would make it miss.
        Require(realpath(name.data(), resolved) != nullptr, "cannot resolve the temporary folder", name.data());
        processFolder = resolved;
        atexit(RemoveProcessFolder);
    }
    return processFolder;
}

void RemoveTree(const std::string &path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return;
    if (S_ISDIR(info.st_mode)) {
        // Without these rights the folder could be neither listed nor emptied.
        chmod(path.c_str(), 0700);
        if (DIR *dir = opendir(path.c_str())) {
            std::vector<std::string> names;
            while (dirent *entry = readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            // Closed before going deeper, so that a deep tree does not hold a descriptor for each
            // level.
            closedir(dir);
            for (const std::string &name : names)
                RemoveTree(path + "/" + name);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

void FreshFolder(const std::string &path)
{
    RemoveTree(path);
    // RemoveTree reports no failure; if something stayed at path, mkdir fails here.
    Require(mkdir(path.c_str(), 0700) == 0, "cannot make a folder", path);
}

void WriteBytes(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *file = fopen(path.c_str(), "wb");
    Require(file != nullptr, "cannot write", path);
    Require(size == 0 || fwrite(data, 1, size, file) == size, "cannot write", path);
    fclose(file);
}

std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::vector<uint8_t> bytes;
    // A file that cannot be opened gives the same empty result as an empty one.
    if (FILE *file = fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        fclose(file);
    }
    return bytes;
}

static void ListBelow(const std::string &root, const std::string &relative, std::vector<std::string> &out)
{
    DIR *dir = opendir((root + "/" + relative).c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (dirent *entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    closedir(dir);
    for (const std::string &name : names) {
        // relative is empty or ends in '/', so "data/" and "a" join to "data/a".
        std::string path = relative + name;
        struct stat info;
        if (lstat((root + "/" + path).c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            out.push_back(path + "/");
            ListBelow(root, path + "/", out);
        } else {
            out.push_back(path);
        }
    }
}

std::vector<std::string> ListTree(const std::string &root)
{
    std::vector<std::string> out;
    ListBelow(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

void RequireOnly(const std::string &folder, const std::vector<std::string> &allowed)
{
    for (const std::string &path : ListTree(folder)) {
        bool known = false;
        // "home/" allows "home/" and "home/x", but neither "homes/" nor a plain file "home".
        // Entries must not be empty, as back() is read.
        for (const std::string &a : allowed)
            known = known || path == a || (a.back() == '/' && path.compare(0, a.size(), a) == 0);
        Require(known, "the run made something outside its destination", folder + "/" + path);
    }
}

bool Inside(const std::string &path, const std::string &folder)
{
    char resolved[PATH_MAX];
    // A path that does not exist cannot be resolved and counts as outside.
    if (!realpath(path.c_str(), resolved))
        return false;
    std::string real = resolved;
    // The '/' test keeps "/tmp/ab" from passing as inside "/tmp/a".
    return real == folder || (real.size() > folder.size() && real.compare(0, folder.size(), folder) == 0 &&
                              real[folder.size()] == '/');
}

std::string PathOfDescriptor(int fd)
{
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink adds no terminator, so one byte is kept back for it.
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0)
        return "";
    target[n] = 0;
    return target;
}

std::string ModuleForm(const std::string &hostPath)
{
    char out[1024];
    Require(ToModulePath(hostPath.c_str(), out, sizeof out) != 0, "a path the module cannot hold", hostPath);
    return out;
}

std::string HostForm(const char *modulePath)
{
    char out[HOST_PATH_SIZE];
    // Unlike ModuleForm, a failed conversion is left to the caller, as an empty string.
    if (!ToHostPath(modulePath, out, sizeof out))
        return "";
    return out;
}

void Require(bool ok, const char *what, const std::string &detail)
{
    if (ok)
        return;
    fprintf(stderr, "fuzz: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    fflush(stderr);
    // abort skips the atexit handlers, so the folder is removed here.
    RemoveProcessFolder();
    abort();
}

} // namespace fuzz
