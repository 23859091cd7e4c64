/*
 * Runs the qel binary through the shell in a chosen folder and gathers its output and exit code,
 * and manages the temporary trees it works on. RunQel quotes the folder, binary and arguments into
 * one command line and reads a single pipe to its end. AsPlainUser fills in the prefix that RunQel
 * puts before the binary.
 */
#include "tool/tool_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "archive/headers.h"

namespace fs = std::filesystem;

// Inside single quotes the shell expands nothing; a quote in the text closes the string, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
static std::string Quote(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/* Under QEL_BINARY_DIR when that is set, else beside this test program. */
std::string QelBinary()
{
    if (const char *binary = std::getenv("QEL_BINARY_DIR"))
        return std::string(binary) + "/bin/qel";
    return (fs::read_symlink("/proc/self/exe").parent_path() / "qel").string();
}

std::string ModulePath()
{
    return QelBinary().substr(0, QelBinary().rfind('/') + 1) + "qelsfx";
}

bool ModuleFits()
{
    // With an error code a missing module gives false instead of an exception.
    std::error_code failed;
    auto size = fs::file_size(ModulePath(), failed);
    return !failed && size <= LAST_ARCHIVE_OFFSET;
}

bool AsPlainUser(std::string &environment)
{
    environment.clear();
    if (geteuid() != 0)
        return true;
    environment = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    return Shell("command -v setpriv >/dev/null") == 0;
}

RunResult RunQel(const std::vector<std::string> &args, const std::string &dir, const std::string &environment)
{
    // The environment stays unquoted so that its words split: env then takes NAME=value pairs or
    // runs a command such as setpriv.
    std::string command = "cd " + Quote(dir) + " && " + (environment.empty() ? "" : "env " + environment + " ") +
                          Quote(QelBinary());
    for (const std::string &a : args)
        command += " " + Quote(a);
    /* never a terminal: the tool must not stop to ask */
    command += " </dev/null 2>&1";
    RunResult result{-1, ""};
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.out.append(buffer, got);
    int status = pclose(pipe);
    // -1 also stands for a shell ended by a signal.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "qel-tool-XXXXXX").string();
    // mkdtemp writes the name into pattern itself; on failure root stays empty and the destructor
    // does nothing.
    root = mkdtemp(&pattern[0]) ? pattern : "";
}

TempDir::~TempDir()
{
    if (root.empty())
        return;
    /* Read-only files and folders the tests made must not block the clean-up. */
    std::error_code ignored;
    // A folder gets its rights before the iterator steps into it.
    for (auto &e : fs::recursive_directory_iterator(root, ignored))
        fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root, ignored);
}

void MakeFolders(const std::string &path)
{
    fs::create_directories(path);
}

std::vector<std::string> TreeOf(const std::string &root)
{
    std::vector<std::string> paths;
    for (auto &e : fs::recursive_directory_iterator(root)) {
        std::string relative = fs::relative(e.path(), root).string();
        paths.push_back(e.is_directory() ? relative + "/" : relative);
    }
    // Directory iteration has no fixed order, so equal trees compare equal only once sorted.
    std::sort(paths.begin(), paths.end());
    return paths;
}
