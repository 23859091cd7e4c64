/*
 * Folders the fuzz targets may write in, and the checks that nothing the
 * core or the Linux layer makes lands anywhere else.
 */
#ifndef QEL_TESTS_FUZZ_SANDBOX_H
#define QEL_TESTS_FUZZ_SANDBOX_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace fuzz {

/* A folder of this process's own below the temporary folder (resolved, no
   links in it), made at the first call and removed at exit. */
const std::string &ProcessFolder();

/* Removes path and everything below it, read-only folders too. */
void RemoveTree(const std::string &path);

/* An empty folder at path (whatever was there is removed first). */
void FreshFolder(const std::string &path);

void WriteBytes(const std::string &path, const uint8_t *data, size_t size);
std::vector<uint8_t> ReadBytes(const std::string &path);

/* Every file and folder below root, as relative paths (folders end in '/'),
   sorted; links are listed, never followed. */
std::vector<std::string> ListTree(const std::string &root);

/* Aborts unless every file and folder below folder is one of those allowed
   (relative paths; one ending in '/' allows a folder and all below it). */
void RequireOnly(const std::string &folder, const std::vector<std::string> &allowed);

/* True when path, resolved, is folder or lies below it. */
bool Inside(const std::string &path, const std::string &folder);

/* The path of an open descriptor's file, as the system resolves it. */
std::string PathOfDescriptor(int fd);

/* The module's form of a host path (backslashes, code page 1252). */
std::string ModuleForm(const std::string &hostPath);
std::string HostForm(const char *modulePath);

/* Ends the process with the message when ok is false: a fault the fuzzer
   is to report (abort, so that libFuzzer keeps the input). */
void Require(bool ok, const char *what, const std::string &detail = "");

} // namespace fuzz

#endif
