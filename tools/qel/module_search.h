/*
 * Where qel finds the installer modules it joins archives to: installed
 * beside it under names that say their platform (lib/qel/qelsfx-windows.exe,
 * qelsfx-linux-x86_64, qelsfx-linux-aarch64), or in the build trees it was
 * built in. Commands take --platform to pick one, --module for a module of
 * one's own; without either, the module of the platform qel runs on. A
 * script that places no uninstaller gets the same module built without
 * one (qelsfx-windows-lite.exe, ...), found beside the other.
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

/* True when the script places an uninstaller (an Uninstaller line). */
bool PlacesUninstaller(const std::string &script);

/* For a module found by its platform: the module beside it built without
   the uninstaller (its name with "-lite"), smaller by the uninstaller's
   code, when the script places none and that module is there; else the
   module itself. */
std::string ModuleForScript(const std::string &module, const std::string &script);

/* The lines of --help for --platform. */
extern const char platformOptionHelp[];

} // namespace qel

#endif
