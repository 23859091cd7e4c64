/*
 * The writer: the C++ file of tables the Linux layer reads the resources
 * from (platform/linux/window_system.h), with the marker and layout checks
 * that let a tool find them in the built program (resource_index.h).
 */
#ifndef QEL_PLATFORM_RCGEN_WRITER_H
#define QEL_PLATFORM_RCGEN_WRITER_H

#include <ostream>
#include <string>
#include <vector>

#include "resources.h"

namespace rcgen {

void Write(const std::vector<Resource> &resources, std::ostream &out);

// The resources with their dialogs replaced by one packed-dialogs resource
// (platform/common/packed_dialogs.h), for the installer module.
std::vector<Resource> WithPackedDialogs(const std::vector<Resource> &resources);

// For the Windows resource compiler: a .rc file of the resources other than
// the dialogs, each from its file, and the packed dialogs from packedFile.
void WriteWindowsRc(const std::vector<Resource> &resources, const std::string &packedFile, std::ostream &out);

} // namespace rcgen

#endif
