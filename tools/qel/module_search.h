/*
 * Where qel finds the installer modules it joins archives to: installed
 * beside it under names that say their platform (lib/qel/qelsfx-windows.exe,
 * qelsfx-linux-x86_64, qelsfx-linux-aarch64), or in the build trees it was
 * built in. Commands take --platform to pick one, --module for a module of
 * one's own; without either, the module of the platform qel runs on.
 */
#ifndef QEL_TOOLS_MODULE_SEARCH_H
#define QEL_TOOLS_MODULE_SEARCH_H

#include <string>
#include <vector>

#include "options.h"

namespace qel {

/* The platform names --platform takes. */
const std::vector<std::string> &ModulePlatforms();

/* The platform qel runs on ("linux-x86_64"). */
std::string HostPlatform();

/* The --platform row, checking the name. */
Option PlatformOption(std::string &platform);

/* The module of the platform (empty: HostPlatform()); throws UsageError
   naming where it looked when none is there. */
std::string FindModule(const std::string &platform);

/* The lines of --help for --platform. */
extern const char platformOptionHelp[];

} // namespace qel

#endif
