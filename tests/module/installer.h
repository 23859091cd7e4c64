/*
 * One installer in a folder of its own, for the tests that run the real
 * module: a payload, a script, the module and the archive joined, and the
 * answers for its dialogs.
 */
#ifndef QEL_TESTS_MODULE_INSTALLER_H
#define QEL_TESTS_MODULE_INSTALLER_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "archive/headers.h"
#include "support/files.h"

inline std::string BinaryDir()
{
    return QEL_BUILD_DIR;
}

/* One installer in a folder of its own: a payload, a script, the joined
   program, and the answers for its dialogs. */
struct Installer {
    std::string dir;
    std::vector<std::string> names; /* top-level payload names, in order */

    explicit Installer(const std::string &name) : dir(BinaryDir() + "/module-runs/" + name)
    {
        Shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "/payload'");
    }

    void Add(const std::string &name, const std::string &content)
    {
        WriteFile(dir + "/payload/" + name, content);
        names.push_back(name);
    }

    /* Packs the payload (stored unless other options are given), with the
       script as its comment, and joins it to the module. */
    void Build(const std::string &script, const std::string &options = "-m0")
    {
        WriteFile(dir + "/script.txt", script);
        std::string command = "cd '" + dir + "/payload' && '" + BinaryDir() + "/bin/qel' a " + options +
                              " -z ../script.txt ../archive.qel";
        for (const std::string &name : names)
            command += " '" + name + "'";
        ASSERT_EQ(Shell(command + " >/dev/null"), 0);
        Join(ReadFile(dir + "/archive.qel"));
    }

    void Join(const std::string &archive)
    {
        WriteFile(dir + "/setup", ReadFile(BinaryDir() + "/bin/qelsfx") + archive);
        chmod((dir + "/setup").c_str(), 0755);
    }

    /* Runs the installer in its folder, with its user folders kept there too. */
    int Run(const std::string &answers, const std::string &environment = "")
    {
        WriteFile(dir + "/answers.txt", answers);
        return Shell("cd '" + dir + "' && env HOME='" + dir + "' XDG_DATA_HOME='" + dir + "/data' XDG_CONFIG_HOME='" +
                     dir + "/config' QEL_ANSWERS=answers.txt " + environment + " ./setup >out.txt 2>err.txt");
    }

    /* Runs the installer with switches and no answers file in the
       environment: what the command line says is all it gets. */
    int RunWith(const std::string &switches, const std::string &environment = "")
    {
        return Shell("cd '" + dir + "' && env -u QEL_ANSWERS HOME='" + dir + "' XDG_DATA_HOME='" + dir +
                     "/data' XDG_CONFIG_HOME='" + dir + "/config' " + environment + " ./setup " + switches +
                     " >out.txt 2>err.txt </dev/null");
    }

    std::string Installed(const std::string &name) { return ReadFile(dir + "/inst/" + name); }
};

/* An appended archive is found only up to LAST_ARCHIVE_OFFSET (the
   sanitizer tree widens it for its big module). */
inline bool ModuleTooBig()
{
    struct stat info;
    return stat((BinaryDir() + "/bin/qelsfx").c_str(), &info) != 0 || info.st_size > LAST_ARCHIVE_OFFSET;
}

#endif
