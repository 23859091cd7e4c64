/*
 * A Windows module's resources, from its resource section: the dialog
 * templates (DLGTEMPLATE or DLGTEMPLATEEX) with their control identifiers,
 * and the SCRIPT data resource.
 */
#include "file_view.h"
#include "module_resources.h"
#include "script/script.h"

namespace qel {

namespace {

enum : uint32_t {
    RESOURCE_DIALOG = 5,
    RESOURCE_DATA = 10,
    SUBDIRECTORY = 0x80000000u,
    NAMED = 0x80000000u,
    DS_SETFONT_BIT = 0x40,
    IMAGE_FILE_DLL = 0x2000,
};

struct Section {
    uint32_t address, virtualSize, rawSize, rawOffset;
};

/* The image as the loader sees it: sections by their relative addresses. */
class PeImage {
public:
    explicit PeImage(const FileView &view) : view(view) {}

    /* Reads the headers; false when the file is no PE image. */
    bool Open()
    {
        if (!view.Has(0, 0x40) || view.U16(0) != 0x5A4D) /* "MZ" */
            return false;
        uint32_t pe = view.U32(0x3C);
        if (!view.Has(pe, 24) || view.U32(pe) != 0x00004550) /* "PE\0\0" */
            return false;
        uint32_t coff = pe + 4;
        uint32_t sections = view.U16(coff + 2);
        uint32_t optionalSize = view.U16(coff + 16);
        characteristics = view.U16(coff + 18);
        uint32_t optional = coff + 20;
        uint32_t magic = view.U16(optional);
        uint32_t directories, directoryCount;
        // 0x10B marks a 32-bit image and 0x20B a 64-bit one, whose directory table starts 16 bytes
        // further on. Past the signature the file counts as Windows, so another value throws
        // instead of returning false.
        if (magic == 0x10B) {
            directoryCount = view.U32(optional + 92);
            directories = optional + 96;
        } else if (magic == 0x20B) {
            directoryCount = view.U32(optional + 108);
            directories = optional + 112;
        } else {
            throw ModuleError(view.Damage());
        }
        // The resource directory is the third 8-byte entry, index 2. With fewer entries, address
        // and size stay 0, which ReadWindowsResources takes as a module without resources.
        if (directoryCount > 2) {
            resourceAddress = view.U32(directories + 2 * 8);
            resourceSize = view.U32(directories + 2 * 8 + 4);
        }
        uint32_t table = optional + optionalSize;
        for (uint32_t i = 0; i < sections; i++) {
            uint32_t s = table + 40 * i;
            // The 40-byte header holds the virtual size (8) before the address (12), while Section
            // wants the address first. The local count hides the member, hence this->.
            this->sections.push_back({view.U32(s + 12), view.U32(s + 8), view.U32(s + 16), view.U32(s + 20)});
        }
        return true;
    }

    /* The file offset of count bytes at a relative address; throws when
       they are not all in one section's data. */
    uint64_t Offset(uint32_t address, uint32_t count) const
    {
        for (const Section &s : sections) {
            // The larger size decides which section owns the address, the raw size whether the
            // bytes are in the file. With address 0x1000, virtual size 0x300, raw size 0x200 and
            // raw offset 0x400, address 0x1100 gives 0x500, but 0x1250 has no stored data and
            // throws.
            uint64_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
            if (address >= s.address && address - s.address < span) {
                uint64_t within = address - s.address;
                if (within + count > s.rawSize)
                    break;
                view.Need(s.rawOffset + within, count);
                return s.rawOffset + within;
            }
        }
        throw ModuleError(view.Damage());
    }

    uint32_t characteristics = 0;
    uint32_t resourceAddress = 0, resourceSize = 0;

private:
    const FileView &view;
    std::vector<Section> sections;
};

/* One entry of a resource directory: its name or number, and what it leads to. */
struct DirectoryEntry {
    std::string name; /* empty for a numbered one */
    uint32_t id = 0;
    uint32_t target = 0; /* offset from the section's start */
    bool subdirectory = false;
};

/* UTF-16 text as UTF-8 (the names a resource compiler writes). */
std::string FromUtf16(const FileView &view, uint64_t at, uint32_t units)
{
    std::string out;
    for (uint32_t i = 0; i < units; i++) {
        uint32_t c = view.U16(at + 2 * i);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class ResourceReader {
public:
    // Open must have succeeded on image first and found a resource section: root is resolved here
    // from its address, and this throws when the 16 bytes of the root directory's header are not
    // in a section's data.
    ResourceReader(const FileView &view, const PeImage &image)
        : view(view), image(image), root(image.Offset(image.resourceAddress, 16))
    {
    }

    /* The entries of the directory at offset (from the section's start). */
    std::vector<DirectoryEntry> Directory(uint32_t offset) const
    {
        uint64_t at = root + offset;
        // Named and numbered entries are counted apart but follow each other in one table of
        // 8-byte entries after the 16-byte header.
        uint32_t count = view.U16(at + 12) + view.U16(at + 14);
        std::vector<DirectoryEntry> entries;
        for (uint32_t i = 0; i < count; i++) {
            uint64_t e = at + 16 + 8 * uint64_t(i);
            uint32_t name = view.U32(e), data = view.U32(e + 4);
            DirectoryEntry entry;
            if (name & NAMED) {
                uint64_t text = root + (name & ~NAMED);
                entry.name = FromUtf16(view, text + 2, view.U16(text));
            } else {
                entry.id = name & 0xFFFF;
            }
            entry.subdirectory = (data & SUBDIRECTORY) != 0;
            entry.target = data & ~SUBDIRECTORY;
            entries.push_back(entry);
        }
        return entries;
    }

    /* The data of a resource: the first language below a name entry. */
    std::string Data(const DirectoryEntry &name) const
    {
        uint32_t offset = name.target;
        // With a language level, the first entry is taken whatever its language, and it must lead
        // to data. Without one, the name's target is already the data entry.
        if (name.subdirectory) {
            std::vector<DirectoryEntry> languages = Directory(name.target);
            if (languages.empty() || languages[0].subdirectory)
                throw ModuleError(view.Damage());
            offset = languages[0].target;
        }
        uint64_t entry = root + offset;
        // Unlike the offsets in the directories, this address is relative to the image, not to the
        // resource section, so it goes through image.Offset and not root.
        uint32_t address = view.U32(entry), size = view.U32(entry + 4);
        return view.Bytes(image.Offset(address, size), size);
    }

private:
    const FileView &view;
    const PeImage &image;
    uint64_t root;
};

/* Reads a dialog template's items for their identifiers. */
class TemplateReader {
public:
    // view is built from bytes, so bytes has to stay declared before it: members are initialised
    // in declaration order.
    TemplateReader(const std::string &data, const std::string &damage)
        : bytes(data.begin(), data.end()), view(bytes, damage)
    {
    }

    std::vector<int> Controls()
    {
        // A 1 followed by 0xFFFF marks the extended form, whose fixed header is 26 bytes instead
        // of 18 and holds style and count elsewhere.
        bool extended = view.U16(0) == 1 && view.U16(2) == 0xFFFF;
        uint32_t style = extended ? view.U32(12) : view.U32(0);
        uint32_t count = extended ? view.U16(16) : view.U16(8);
        at = extended ? 26 : 18;
        SkipNameOrNumber(); /* menu */
        SkipNameOrNumber(); /* class */
        SkipText();         /* caption */
        // The font fields are present only with this style bit; skipping them without it would put
        // the reading of the items out of step.
        if (style & DS_SETFONT_BIT) {
            at += extended ? 6 : 2; /* size (weight, italic, character set) */
            SkipText();
        }
        std::vector<int> ids;
        for (uint32_t i = 0; i < count; i++) {
            // Items start on 4-byte boundaries counted from the template's start: 18 becomes 20,
            // and 20 stays.
            at = (at + 3) & ~uint64_t(3);
            uint32_t id = extended ? view.U32(at + 20) : view.U16(at + 16);
            at += extended ? 24 : 18;
            SkipNameOrNumber(); /* class */
            SkipNameOrNumber(); /* text */
            at += 2 + view.U16(at); /* creation data */
            // An item numbered -1, as static text usually is, has 0xFFFF in its low 16 bits in
            // both forms and is left out, so the list ends at 65534.
            if ((id & 0xFFFF) != 0xFFFF)
                ids.push_back(int(id & 0xFFFF));
        }
        return ids;
    }

private:
    void SkipText()
    {
        while (view.U16(at) != 0)
            at += 2;
        at += 2;
    }
    // Passes either 0xFFFF and a 16-bit number, 4 bytes in all, or zero-terminated text. An absent
    // menu or class is a single zero unit, which SkipText passes as empty text.
    void SkipNameOrNumber()
    {
        uint32_t first = view.U16(at);
        if (first == 0xFFFF)
            at += 4;
        else
            SkipText();
    }

    std::vector<uint8_t> bytes;
    FileView view;
    uint64_t at = 0;
};

// Gives a numbered dialog a name such as "#12", by which FindDialog can then find it.
std::string ResourceName(const DirectoryEntry &entry)
{
    return entry.name.empty() ? "#" + std::to_string(entry.id) : entry.name;
}

} // namespace

std::optional<ModuleResources> ReadWindowsResources(const std::vector<uint8_t> &file)
{
    FileView view(file, "it is a Windows program whose headers or resources are damaged");
    PeImage image(view);
    if (!image.Open())
        return std::nullopt;
    if (image.characteristics & IMAGE_FILE_DLL)
        throw ModuleError("it is a Windows library, not an installer module");
    ModuleResources module;
    module.platform = "Windows";
    // Returns before ResourceReader would look up a section that is not there; ReadModuleResources
    // then reports the lack of dialogs.
    if (image.resourceSize == 0)
        return module;
    ResourceReader reader(view, image);
    // The tree goes by type, name and language: the first two levels are walked here, the last in
    // Data.
    for (const DirectoryEntry &type : reader.Directory(0)) {
        if (!type.subdirectory || !type.name.empty())
            continue;
        if (type.id != RESOURCE_DIALOG && type.id != RESOURCE_DATA)
            continue;
        for (const DirectoryEntry &name : reader.Directory(type.target)) {
            if (type.id == RESOURCE_DIALOG) {
                std::string damage = "the dialog " + ResourceName(name) + " of the Windows module is damaged";
                module.dialogs.push_back({ResourceName(name), TemplateReader(reader.Data(name), damage).Controls()});
            } else if (UpperAscii(name.name) == SCRIPT_RESOURCE_NAME) {
                module.script = reader.Data(name);
            }
        }
    }
    return module;
}

} // namespace qel
