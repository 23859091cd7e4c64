/*
 * Settles which installer module file qel uses. PlatformOption checks a platform name and stores
 * it, FindModule turns the name into the first existing file among the candidate places, and
 * ModuleForScript may then swap that file for its smaller neighbour. The file system is asked only
 * whether a regular file is there; no module is opened.
 */
#include "module_search.h"

#include <filesystem>

#include "module_resources.h"

#ifndef QEL_MODULE_DIR
// From /usr/bin this leads to /usr/lib/qel. An absolute path defined by the build replaces the
// folder of qel altogether when the two are joined.
#define QEL_MODULE_DIR "../lib/qel" /* from the folder of qel, as installed */
#endif

namespace qel {

namespace fs = std::filesystem;

const char platformOptionHelp[] =
    "  --platform PLATFORM  the installer module installed with qel for\n"
    "                   windows, linux-x86_64 or linux-aarch64 (default: the\n"
    "                   platform qel runs on)\n";

const std::vector<std::string> &ModulePlatforms()
{
    // The names are also spelt out in the help text and in the error of PlatformOption, so a new
    // platform must be added there too.
    static const std::vector<std::string> names = {"windows", "linux-x86_64", "linux-aarch64"};
    return names;
}

// Decided when qel is compiled; any architecture other than aarch64 counts as x86_64.
std::string HostPlatform()
{
#if defined(__aarch64__)
    return "linux-aarch64";
#else
    return "linux-x86_64";
#endif
}

Option PlatformOption(std::string &platform)
{
    // The function keeps a reference to platform, so that string must outlive the option. Names
    // must match exactly, letter case included.
    return {"platform", 0, "a PLATFORM", [&platform](const std::string &name) {
                for (const std::string &known : ModulePlatforms())
                    if (name == known) {
                        platform = name;
                        return;
                    }
                throw UsageError("no platform \"" + name + "\": give windows, linux-x86_64 or linux-aarch64");
            }};
}

namespace {

/* Where the module of a platform may be, in order: installed, beside qel
   under its platform's name, and in the build trees (the module built with
   qel is plain qelsfx beside it; the others are in build-win32 and
   build-aarch64 beside its tree). */
std::vector<fs::path> Candidates(const fs::path &folder, const std::string &platform)
{
    std::string name = "qelsfx-" + platform + (platform == "windows" ? ".exe" : "");
    std::vector<fs::path> found = {folder / QEL_MODULE_DIR / name, folder / name};
    // Two levels up: for qel in /src/build/bin this is /src, where the other build trees lie.
    fs::path trees = folder.parent_path().parent_path();
    if (platform == HostPlatform())
        found.push_back(folder / "qelsfx");
    else if (platform == "windows")
        found.push_back(trees / "build-win32/bin/qelsfx.exe");
    else if (platform == "linux-aarch64")
        found.push_back(trees / "build-aarch64/bin/qelsfx");
    return found;
}

} // namespace

std::string FindModule(const std::string &platform)
{
    std::string wanted = platform.empty() ? HostPlatform() : platform;
    std::error_code failed;
    // The link names the running program itself, however it was started, so the search does not
    // depend on the current folder or PATH.
    fs::path self = fs::read_symlink("/proc/self/exe", failed);
    if (failed)
        throw UsageError("cannot tell where qel lies to find its modules: name the module with --module");
    std::string looked;
    for (const fs::path &candidate : Candidates(self.parent_path(), wanted)) {
        fs::path path = candidate.lexically_normal();
        // With the error code given, a missing or unreadable place counts as not found instead of
        // throwing, and the search goes on.
        if (fs::is_regular_file(path, failed))
            return path.string();
        looked += (looked.empty() ? "" : ", ") + path.string();
    }
    throw UsageError("no installer module for " + wanted + " (looked for " + looked +
                     "): install it with qel, or name a module with --module");
}

bool PlacesUninstaller(const std::string &script)
{
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find('\n', at);
        std::string line = script.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? script.size() : end + 1;
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        // The word stops at a carriage return too, so scripts with Windows line ends match: "
        // Uninstaller\r" gives the 11 letters from position 2. With nothing after the word, the
        // oversized length is cut at the end of the line.
        std::string word = line.substr(start, line.find_first_of(" \t\r", start) - start);
        if (UpperAscii(word) == "UNINSTALLER")
            return true;
    }
    return false;
}

std::string ModuleForScript(const std::string &module, const std::string &script)
{
    if (PlacesUninstaller(script))
        return module;
    fs::path path(module);
    // The suffix goes before the extension: qelsfx-windows.exe becomes qelsfx-windows-lite.exe.
    fs::path lite = path.parent_path() / (path.stem().string() + "-lite" + path.extension().string());
    std::error_code failed;
    return fs::is_regular_file(lite, failed) ? lite.string() : module;
}

} // namespace qel
