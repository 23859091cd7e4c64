/*
 * What the tests that drive the real binaries with hostile input share:
 * the build tree whose qel and installer module they run.
 */
#ifndef QEL_TESTS_SAFETY_RUN_H
#define QEL_TESTS_SAFETY_RUN_H

#include <sys/stat.h>

#include <string>

#include "archive/headers.h"

inline std::string BuildDir()
{
    return QEL_BUILD_DIR;
}

/* True when the tree's module is small enough for an archive joined to it
   to be found (the sanitizer tree's window is wider for its big module). */
inline bool ModuleFits()
{
    struct stat self;
    return stat((BuildDir() + "/bin/qelsfx").c_str(), &self) == 0 && self.st_size <= LAST_ARCHIVE_OFFSET;
}

#endif
