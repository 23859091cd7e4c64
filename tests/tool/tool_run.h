/*
 * Running the built qel binary from tests, and small file-system helpers
 * for the trees the tests pack and compare.
 */
#ifndef QEL_TESTS_TOOL_RUN_H
#define QEL_TESTS_TOOL_RUN_H

#include <string>
#include <vector>

#include "support/files.h"

struct RunResult {
    int exitCode;
    std::string out; /* stdout and stderr together */
};

/* Runs qel with the arguments (each quoted for the shell) in folder dir;
   environment, when given, is set for it (NAME=value, quoted for the shell). */
/* The qel binary under test. */
std::string QelBinary();

/* The Linux installer module built beside it. */
std::string ModulePath();

/* True when the module is small enough for an archive joined to it to be
   found (LAST_ARCHIVE_OFFSET, which the sanitizer tree widens for its
   bigger module). */
bool ModuleFits();

RunResult RunQel(const std::vector<std::string> &args, const std::string &dir, const std::string &environment = "");

/* What RunQel's environment is given to run qel as a plain user, refused
   what its rights refuse: as root (who may read and write everything) the
   user nobody, else nothing. False when root has no setpriv to do it. */
bool AsPlainUser(std::string &environment);

/* A fresh temporary folder, removed with its contents at destruction. */
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string &path() const { return root; }
    std::string operator/(const std::string &name) const { return root + "/" + name; }

private:
    std::string root;
};

void MakeFolders(const std::string &path);

/* Every path below root (relative, sorted), folders ending in '/'. */
std::vector<std::string> TreeOf(const std::string &root);

#endif
