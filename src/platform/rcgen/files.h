/*
 * The files the generator reads: .rc files, the headers they include and
 * the data files they name, found beside the including file or in the -I
 * folders, each remembered for the dependency file.
 */
#ifndef QEL_PLATFORM_RCGEN_FILES_H
#define QEL_PLATFORM_RCGEN_FILES_H

#include <set>
#include <string>
#include <vector>

namespace rcgen {

extern std::vector<std::string> includeDirs; // -I, in order
extern std::set<std::string> dependencies;   // every file read

// The whole file; throws Failure when it cannot be read.
std::string ReadFile(const std::string &path);

// The path of name as included from the file from; throws Failure when it
// is nowhere.
std::string Locate(const std::string &name, const std::string &from);

} // namespace rcgen

#endif
