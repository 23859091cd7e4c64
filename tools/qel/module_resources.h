/*
 * What an installer module carries for its script: the dialog templates it
 * opens by name, with their control identifiers, and the script resource
 * when it has one. Read from the module file itself, so that a custom
 * module is checked against its own dialogs: a Windows module's resource
 * section, or the tables qel_rcgen gave a Linux module
 * (platform/rcgen/resource_index.h).
 */
#ifndef QEL_TOOLS_MODULE_RESOURCES_H
#define QEL_TOOLS_MODULE_RESOURCES_H

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

struct DialogTemplate {
    std::string name;         /* as the module spells it; "#12" for a numbered one */
    std::vector<int> controls; /* identifiers (0 to 65534), in template order */

    bool HasControl(int id) const;
};

struct ModuleResources {
    std::string platform; /* "Windows" or "Linux" */
    std::vector<DialogTemplate> dialogs;
    std::optional<std::string> script; /* the SCRIPT data resource, when there is one */

    /* The dialog of that name (letter case aside, as the module looks it up). */
    const DialogTemplate *FindDialog(const std::string &name) const;
};

/* The file is no module, or its resources cannot be read; what() says why. */
struct ModuleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* Throws ModuleError. The bytes are the whole module file. */
ModuleResources ReadModuleResources(const std::vector<uint8_t> &file);

/* Parts of the reading, by file kind: empty when the file is not of that
   kind, ModuleError when it is but its resources cannot be read. */
std::optional<ModuleResources> ReadWindowsResources(const std::vector<uint8_t> &file);
std::optional<ModuleResources> ReadLinuxResources(const std::vector<uint8_t> &file);

/* The letters of ASCII text in upper case. */
std::string UpperAscii(std::string text);

} // namespace qel

#endif
