/*
 * Small file and process helpers that tests of every area share.
 */
#ifndef QEL_TESTS_SUPPORT_FILES_H
#define QEL_TESTS_SUPPORT_FILES_H

#include <cstddef>
#include <cstdint>
#include <string>

/* The whole file; empty when it cannot be read. */
std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &content);
bool Exists(const std::string &path);

/* A module path as the installer shows it on Linux: with slashes. */
std::string ShownPath(std::string path);

/* Runs a shell command; its exit code, or -1 when it did not exit. */
int Shell(const std::string &command);

/* Deterministic bytes that do not compress (a xorshift stream from seed). */
std::string Noise(size_t size, uint32_t seed);

#endif
