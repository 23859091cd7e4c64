/*
 * A Windows module's resources, from its resource section: the dialog
 * templates (DLGTEMPLATE or DLGTEMPLATEEX) with their control identifiers,
 * and the SCRIPT data resource. Any failure of the image reader is one
 * complaint: the module is damaged.
 */
#include "dialog_templates.h"
#include "file_view.h"
#include "module_resources.h"
#include "platform/common/packed_dialogs.h"
#include "pe_image.h"
#include "script/script.h"

namespace qel {

namespace {

enum : uint32_t {
    RESOURCE_DIALOG = 5,
    RESOURCE_DATA = 10,
    IMAGE_FILE_DLL = 0x2000,
};

const char *const damaged = "it is a Windows program whose headers or resources are damaged";

struct Listed {
    ResourceEntry entry;
    std::string name; /* "#12" for a numbered one */
};

/* The entries of a directory with their names, every name read. */
std::vector<Listed> Listing(const ResourceTree &tree, uint32_t offset)
{
    std::vector<Listed> out;
    for (const ResourceEntry &e : tree.Entries(offset))
        out.push_back({e, e.named ? tree.Name(e) : "#" + std::to_string(e.id & 0xFFFF)});
    return out;
}

/* The data of a resource: the first language below a name entry. */
std::string Data(const PeImage &image, const ResourceTree &tree, const ResourceEntry &name)
{
    uint32_t offset = name.target;
    if (name.subdirectory) {
        std::vector<ResourceEntry> languages = tree.Entries(name.target);
        if (languages.empty() || languages[0].subdirectory)
            throw ModuleError(damaged);
        offset = languages[0].target;
    }
    ResourceData data = tree.Data(offset);
    size_t at = image.Offset(data.address, data.size);
    return std::string(image.file.begin() + long(at), image.file.begin() + long(at + data.size));
}

ModuleResources Read(const std::vector<uint8_t> &file)
{
    PeImage image(file);
    if (image.characteristics & IMAGE_FILE_DLL)
        throw ModuleError("it is a Windows library, not an installer module");
    ModuleResources module;
    module.platform = "Windows";
    if (image.DirectorySize(ResourceTree::RESOURCE_DIRECTORY) == 0)
        return module;
    ResourceTree tree(image);
    for (const Listed &type : Listing(tree, 0)) {
        uint32_t id = type.entry.id & 0xFFFF;
        if (!type.entry.subdirectory || type.entry.named || (id != RESOURCE_DIALOG && id != RESOURCE_DATA))
            continue;
        for (const Listed &name : Listing(tree, type.entry.target)) {
            if (id == RESOURCE_DIALOG) {
                std::string damage = "the dialog " + name.name + " of the Windows module is damaged";
                module.dialogs.push_back({name.name, TemplateControls(Data(image, tree, name.entry), damage)});
            } else if (name.entry.named && UpperAscii(name.name) == SCRIPT_RESOURCE_NAME) {
                module.script = Data(image, tree, name.entry);
            } else if (name.entry.named && UpperAscii(name.name) == PACKED_DIALOGS_NAME) {
                for (DialogTemplate &d : PackedDialogTemplates(Data(image, tree, name.entry), damaged))
                    module.dialogs.push_back(std::move(d));
            }
        }
    }
    return module;
}

} // namespace

std::optional<ModuleResources> ReadWindowsResources(const std::vector<uint8_t> &file)
{
    if (!IsWindowsImage(file))
        return std::nullopt;
    try {
        return Read(file);
    } catch (const PeError &) {
        throw ModuleError(damaged);
    }
}

} // namespace qel
