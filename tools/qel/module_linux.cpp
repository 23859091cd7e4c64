/*
 * A Linux module's resources: the tables qel_rcgen generated into it, found
 * by the marker before its resource set and read through the ELF program
 * headers (platform/rcgen/resource_index.h).
 */
#include <cstring>

#include "dialog_templates.h"
#include "file_view.h"
#include "module_resources.h"
#include "platform/common/packed_dialogs.h"
#include "platform/rcgen/resource_index.h"
#include "script/script.h"

namespace qel {

namespace {

// Turns a Linux module's file bytes into its dialogs and script. ReadLinuxResources opens the file
// as an ElfImage, then tries ReadSet at one marker after another until a set reads without error.
// Two kinds of position are in play: file offsets, which the read functions take, and the memory
// addresses stored in the tables, which Offset must translate first. Open has to run before any
// table is read, because it fills the segments and sets the pointer width that the table layouts
// depend on.
enum { PT_LOAD_TYPE = 1, RESOURCE_DIALOG = 5, RESOURCE_DATA = 10, MAX_RESOURCES = 4096, MAX_NAME = 256 };

// Size is the length stored in the file, not in memory, so an address in zero-filled data belongs
// to no segment.
struct Segment {
    uint64_t offset, address, size;
};

/* The program's loaded segments, and reads of its data by address. */
class ElfImage {
public:
    // Byte 5 of an ELF file is 2 for big-endian data. The length is tested here because Open
    // checks it only later.
    explicit ElfImage(const std::vector<uint8_t> &file)
        : view(file, "it is a Linux program whose installer resource tables are damaged", file.size() > 5 && file[5] == 2)
    {
    }

    /* Reads the headers; false when the file is no ELF program. */
    bool Open()
    {
        // 64 bytes cover the 64-bit header and the shorter 32-bit one. The literal is split
        // because E is a hex digit and would otherwise join the \x7f escape.
        if (!view.Has(0, 64) || Raw(0, 4) != "\x7f" "ELF")
            return false;
        bool wide = view.U8(4) == 2;
        pointer = wide ? 8 : 4;
        uint64_t table = wide ? view.U64(32) : view.U32(28);
        uint32_t entrySize = view.U16(wide ? 54 : 42), count = view.U16(wide ? 56 : 44);
        for (uint32_t i = 0; i < count; i++) {
            // Steps by the entry size the header gives: with a table at 64 and entries of 56
            // bytes, entry 2 is at 176.
            uint64_t h = table + uint64_t(i) * entrySize;
            if (view.U32(h) != PT_LOAD_TYPE)
                continue;
            if (wide)
                segments.push_back({view.U64(h + 8), view.U64(h + 16), view.U64(h + 32)});
            else
                segments.push_back({view.U32(h + 4), view.U32(h + 8), view.U32(h + 16)});
        }
        return true;
    }

    /* The file offset of count bytes at an address; throws when they are
       not in the file. */
    uint64_t Offset(uint64_t address, uint64_t count) const
    {
        // Compares by subtraction so that huge values cannot wrap. With a segment at offset
        // 0x1000, address 0x401000 and size 0x500, address 0x401200 lies 0x200 in, leaves room for
        // 0x300 bytes and gives offset 0x1200.
        for (const Segment &s : segments)
            if (address >= s.address && address - s.address <= s.size && count <= s.size - (address - s.address)) {
                view.Need(s.offset + (address - s.address), count);
                return s.offset + (address - s.address);
            }
        throw ModuleError(view.Damage());
    }

    // Takes a file offset, but the value it returns is an address, to be passed through Offset or
    // Text before reading.
    uint64_t Pointer(uint64_t at) const { return view.Unsigned(at, pointer); }
    int32_t Int(uint64_t at) const { return int32_t(view.U32(at)); }

    /* The NUL-terminated text at an address. */
    std::string Text(uint64_t address) const
    {
        std::string text;
        // Only the first byte is translated; the rest are read on from there in the file. A name
        // may have up to 255 characters: 256 without a NUL count as damage.
        for (uint64_t at = Offset(address, 1); text.size() < MAX_NAME; at++) {
            char c = char(view.U8(at));
            if (!c)
                return text;
            text += c;
        }
        throw ModuleError(view.Damage());
    }

    std::string Raw(uint64_t at, uint64_t count) const { return view.Bytes(at, count); }
    const FileView &View() const { return view; }

    int pointer = 8;

private:
    FileView view;
    std::vector<Segment> segments;
};

/* The identifiers of a template's controls. */
std::vector<int> Controls(const ElfImage &image, uint64_t address)
{
    int p = image.pointer;
    uint64_t at = image.Offset(address, uint64_t(TemplateItemsAt(p) + p));
    int32_t count = image.Int(at + uint64_t(TemplateItemCountAt(p)));
    uint64_t items = image.Pointer(at + uint64_t(TemplateItemsAt(p)));
    // Checked before the loop, so a damaged count cannot drive a long run of reads.
    if (count < 0 || count > MAX_RESOURCES)
        throw ModuleError(image.View().Damage());
    std::vector<int> ids;
    for (int32_t i = 0; i < count; i++) {
        uint64_t item = image.Offset(items + uint64_t(i) * uint64_t(ItemSize(p)), uint64_t(ItemSize(p)));
        int32_t id = image.Int(item + uint64_t(ItemIdAt(p)));
        // Identifiers are compared by their low 16 bits: -1 becomes 65535, the mark of a control
        // without an identifier, and is left out.
        if ((id & 0xFFFF) != 0xFFFF)
            ids.push_back(id & 0xFFFF);
    }
    return ids;
}

/* The resources of the set whose marker is at the file offset. */
ModuleResources ReadSet(const ElfImage &image, uint64_t marker)
{
    int p = image.pointer;
    // The set follows its marker directly in the file, so its fields are read by offset without
    // translation.
    uint64_t set = marker + RESOURCE_INDEX_MARKER_SIZE;
    uint64_t resources = image.Pointer(set + uint64_t(SetResourcesAt(p)));
    int32_t count = image.Int(set + uint64_t(SetCountAt(p)));
    if (count < 0 || count > MAX_RESOURCES)
        throw ModuleError(image.View().Damage());
    ModuleResources module;
    module.platform = "Linux";
    for (int32_t i = 0; i < count; i++) {
        uint64_t r = image.Offset(resources + uint64_t(i) * uint64_t(ResourceSize(p)), uint64_t(ResourceSize(p)));
        uint64_t typeName = image.Pointer(r + uint64_t(ResourceTypeNameAt(p)));
        int32_t typeId = image.Int(r + uint64_t(ResourceTypeIdAt(p)));
        uint64_t name = image.Pointer(r + uint64_t(ResourceNameAt(p)));
        int32_t nameId = image.Int(r + uint64_t(ResourceNameIdAt(p)));
        uint64_t data = image.Pointer(r + uint64_t(ResourceDataAt(p)));
        uint32_t size = image.View().U32(r + uint64_t(ResourceDataSizeAt(p)));
        // Dialogs and data have numbered types, so a resource whose type is a name is of no
        // interest here.
        if (typeName)
            continue;
        std::string text = name ? image.Text(name) : "#" + std::to_string(nameId);
        // A script resource with null data yields an empty script, which differs from no script at
        // all. If several match, the last one stays, whereas packed dialogs are added to those
        // already listed.
        if (typeId == RESOURCE_DIALOG)
            module.dialogs.push_back({text, Controls(image, data)});
        else if (typeId == RESOURCE_DATA && name && UpperAscii(text) == SCRIPT_RESOURCE_NAME)
            module.script = data ? image.Raw(image.Offset(data, size), size) : std::string();
        else if (typeId == RESOURCE_DATA && name && UpperAscii(text) == PACKED_DIALOGS_NAME && data)
            for (DialogTemplate &d : PackedDialogTemplates(image.Raw(image.Offset(data, size), size), image.View().Damage()))
                module.dialogs.push_back(std::move(d));
    }
    return module;
}

} // namespace

std::optional<ModuleResources> ReadLinuxResources(const std::vector<uint8_t> &file)
{
    ElfImage image(file);
    if (!image.Open())
        return std::nullopt;
    const uint8_t *start = file.data(), *end = file.data() + file.size();
    const uint8_t *found = start;
    std::optional<ModuleError> failure;
    while ((found = static_cast<const uint8_t *>(
                memmem(found, size_t(end - found), RESOURCE_INDEX_MARKER, RESOURCE_INDEX_MARKER_SIZE)))) {
        try {
            return ReadSet(image, uint64_t(found - start));
        } catch (const ModuleError &e) {
            failure = e; /* perhaps the marker's bytes by chance: look on */
        }
        // Moves one byte past the failed match; otherwise memmem would find the same one again.
        found++;
    }
    // Some marker was found but no set could be read: the last failure says more than the general
    // message below.
    if (failure)
        throw *failure;
    throw ModuleError("it is a Linux program without the installer's resource tables");
}

} // namespace qel
