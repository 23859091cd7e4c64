/*
 * Tries the file as a Windows program first and as a Linux one second, and turns away a result
 * without dialogs, so a caller of ReadModuleResources gets at least one. Name lookup folds ASCII
 * letters only.
 */
#include "module_resources.h"

#include <algorithm>

namespace qel {

std::string UpperAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

bool DialogTemplate::HasControl(int id) const
{
    return std::find(controls.begin(), controls.end(), id) != controls.end();
}

const DialogTemplate *ModuleResources::FindDialog(const std::string &name) const
{
    std::string wanted = UpperAscii(name);
    for (const DialogTemplate &d : dialogs)
        if (UpperAscii(d.name) == wanted)
            return &d;
    return nullptr;
}

ModuleResources ReadModuleResources(const std::vector<uint8_t> &file)
{
    std::optional<ModuleResources> found = ReadWindowsResources(file);
    // Only an empty result leads on to the Linux reader; a ModuleError from the Windows one passes
    // straight out.
    if (!found)
        found = ReadLinuxResources(file);
    if (!found)
        throw ModuleError("it is neither a Windows nor a Linux program");
    if (found->dialogs.empty())
        throw ModuleError("it carries no dialogs");
    return *found;
}

} // namespace qel
