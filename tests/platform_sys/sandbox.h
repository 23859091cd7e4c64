/*
 * A private home for a test: a fresh temporary folder with HOME, the XDG
 * folders and TMPDIR pointing into it, removed again afterwards.
 */
#ifndef QEL_TESTS_PLATFORM_SYS_SANDBOX_H
#define QEL_TESTS_PLATFORM_SYS_SANDBOX_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/files.h"

class Sandbox : public ::testing::Test {
protected:
    std::string root;
    std::string savedPath; /* PATH, put back afterwards */

    void SetUp() override;
    void TearDown() override;

    /* A file-system path below the sandbox. */
    std::string Host(const std::string &relative) const { return root + "/" + relative; }
    /* The same path as the module writes it (backslashes). */
    std::string Module(const std::string &relative) const;
    /* Writes a file (and its folders); executable when asked. */
    void WriteFile(const std::string &relative, const std::string &text, bool executable = false) const;
};

/* The whole content of a file, or "" when it cannot be read. */

#endif
