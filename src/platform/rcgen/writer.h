/*
 * The writer: the C++ file of tables the Linux layer reads the resources
 * from (platform/linux/window_system.h), with the marker and layout checks
 * that let a tool find them in the built program (resource_index.h).
 */
#ifndef QEL_PLATFORM_RCGEN_WRITER_H
#define QEL_PLATFORM_RCGEN_WRITER_H

#include <ostream>
#include <vector>

#include "resources.h"

namespace rcgen {

void Write(const std::vector<Resource> &resources, std::ostream &out);

} // namespace rcgen

#endif
