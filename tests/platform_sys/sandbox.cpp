/*
 * Gives a test its own folder under /tmp, points the home, XDG and temporary folder variables into
 * it, and afterwards puts PATH back and deletes the folder. The path helpers build on that root,
 * so they need SetUp to have run.
 */
#include "platform_sys/sandbox.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

void Sandbox::SetUp()
{
    char pattern[] = "/tmp/qel-sys-XXXXXX";
    // mkdtemp fills in the pattern in place, so root can be copied from it only after this call.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    savedPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    unsetenv("QEL_PROGRAM_FILES");
    unsetenv("QEL_DDE_SERVER");
}

void Sandbox::TearDown()
{
    std::error_code ignored;
    setenv("PATH", savedPath.c_str(), 1);
    std::filesystem::remove_all(root, ignored);
}

std::string Sandbox::Module(const std::string &relative) const
{
    std::string path = Host(relative);
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void Sandbox::WriteFile(const std::string &relative, const std::string &text, bool executable) const
{
    std::filesystem::path path(Host(relative));
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (executable)
        chmod(path.c_str(), 0755);
}

