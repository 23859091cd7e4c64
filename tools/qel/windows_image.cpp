#include "windows_image.h"

#include <algorithm>

#include "pe_image.h"

namespace qel {

namespace {

uint32_t Align(uint32_t value, uint32_t alignment)
{
    return alignment ? (value + alignment - 1) / alignment * alignment : value;
}

/* Where the fields this changes lie (offsets into the file). */
enum {
    /* in the optional header */
    INITIALIZED_SIZE = 8,
    IMAGE_SIZE = 56,
    CHECKSUM = 64,
    RESOURCE_DIRECTORY = ResourceTree::RESOURCE_DIRECTORY,
    SECURITY_DIRECTORY = 4,
    RELOCATION_DIRECTORY = 5,
    /* in a section header */
    VIRTUAL_SIZE = 8,
    VIRTUAL_ADDRESS = 12,
    RAW_SIZE = 16,
    RAW_POSITION = 20,
    /* in the resource tree */
    DATA_ALIGNMENT = 8,
};

/* The image as this changes it: a PE32 program with a resource section,
   not signed. */
struct Image {
    PeImage pe;
    ResourceTree tree;
    uint32_t resourceAddress;
    const PeSection *resources;

    explicit Image(const Bytes &b) : pe(b), tree(pe)
    {
        if (pe.wide)
            throw ImageError("the module is not a 32-bit Windows program");
        if (pe.directoryCount <= RELOCATION_DIRECTORY)
            throw ImageError("the module has no resources");
        if (pe.DirectorySize(SECURITY_DIRECTORY) != 0)
            throw ImageError("the module is signed, and a signature would not hold for the changed module: "
                             "use the unsigned module and sign the installer");
        resourceAddress = pe.DirectoryAddress(RESOURCE_DIRECTORY);
        resources = resourceAddress ? pe.SectionOf(resourceAddress) : nullptr;
        if (!resources)
            throw ImageError("the module has no resources");
    }

    /* The file offset of a resource's data, which must lie in the
       resource section. */
    size_t DataOffset(uint32_t address, uint32_t size) const
    {
        const PeSection &s = *resources;
        if (address < s.address || uint64_t(address) + size > uint64_t(s.address) + s.rawSize)
            throw ImageError("a resource of the module lies outside its resource section");
        return pe.Offset(address, size);
    }

    void Put(Bytes &b, size_t at, int size, uint32_t value) const
    {
        pe.Field(at, size);
        for (int i = 0; i < size; i++)
            b[at + size_t(i)] = uint8_t(value >> (8 * i));
    }
};

/* The entry of a directory whose numeric name is id (0: the first one). */
bool LookUp(const ResourceTree &tree, uint32_t directory, uint16_t id, bool wantDirectory, ResourceEntry &found)
{
    for (const ResourceEntry &entry : tree.Entries(directory)) {
        if (id && (entry.named || entry.id != id))
            continue;
        if (entry.subdirectory != wantDirectory)
            throw ImageError("the module's resource tree is not laid out as expected");
        found = entry;
        return true;
    }
    return false;
}

uint32_t FindEntry(const ResourceTree &tree, uint32_t directory, uint16_t id, bool wantDirectory)
{
    ResourceEntry found;
    if (!LookUp(tree, directory, id, wantDirectory, found))
        throw ImageError("the module has no resource " + std::to_string(id) + " of that kind");
    return found.target;
}

/* The data entry of a resource, in its first language. */
ResourceData DataEntry(const Image &image, uint16_t type, uint16_t name)
{
    uint32_t names = FindEntry(image.tree, 0, type, true);
    uint32_t languages = FindEntry(image.tree, names, name, true);
    return image.tree.Data(FindEntry(image.tree, languages, 0, false));
}

/* The reader's failures are the image's. */
template <typename Work> auto Reading(Work work)
{
    try {
        return work();
    } catch (const PeError &e) {
        throw ImageError(e.what());
    }
}

} // namespace

bool HasResource(const Bytes &image, uint16_t type, uint16_t name)
{
    return Reading([&] {
        Image headers(image);
        ResourceEntry names, found;
        return LookUp(headers.tree, 0, type, true, names) && LookUp(headers.tree, names.target, name, true, found);
    });
}

Bytes ReadResource(const Bytes &image, uint16_t type, uint16_t name)
{
    return Reading([&] {
        Image headers(image);
        ResourceData data = DataEntry(headers, type, name);
        size_t at = headers.DataOffset(data.address, data.size);
        return Bytes(image.begin() + long(at), image.begin() + long(at + data.size));
    });
}

void ReplaceResource(Bytes &image, uint16_t type, uint16_t name, const Bytes &data)
{
    Reading([&] {
        Image headers(image);
        const PeImage &pe = headers.pe;
        ResourceData entry = DataEntry(headers, type, name);
        uint32_t address = entry.address, oldSize = entry.size;
        size_t old = headers.DataOffset(address, oldSize);
        if (data.size() <= oldSize) {
            std::fill(image.begin() + long(old), image.begin() + long(old + oldSize), 0);
            std::copy(data.begin(), data.end(), image.begin() + long(old));
            headers.Put(image, entry.entry + 4, 4, uint32_t(data.size()));
            headers.Put(image, pe.optional + CHECKSUM, 4, 0);
            return;
        }
        /* At the end of the resource section. Only the base relocations may
           follow it in the image, and they move up when it grows into them:
           nothing refers to where they lie but the header. */
        PeSection s = *headers.resources;
        std::vector<PeSection> sections = pe.sections;
        uint32_t at = Align(s.address + s.virtualSize, DATA_ALIGNMENT);
        uint32_t end = at + uint32_t(data.size());
        uint32_t imageEnd = Align(end, pe.sectionAlignment);
        for (const PeSection &other : sections) {
            if (other.address <= s.address)
                continue;
            size_t relocations = pe.DirectoryAt(RELOCATION_DIRECTORY);
            if (other.address != pe.Field(relocations, 4))
                throw ImageError("the module has sections after its resources that cannot move");
            uint32_t moved = std::max(other.address, imageEnd);
            headers.Put(image, other.header + VIRTUAL_ADDRESS, 4, moved);
            headers.Put(image, relocations, 4, moved);
            imageEnd = Align(moved + other.virtualSize, pe.sectionAlignment);
        }
        headers.Put(image, pe.optional + IMAGE_SIZE, 4, imageEnd);
        /* the linker may leave the section's raw size short of the file
           alignment that the next section starts at */
        uint32_t room = Align(s.rawSize, pe.fileAlignment);
        uint32_t raw = Align(end - s.address, pe.fileAlignment);
        if (raw > room) {
            uint32_t grow = raw - room;
            uint32_t from = s.rawPosition + room;
            if (from > image.size())
                throw ImageError("the module is not a complete Windows program (a section lies past its end)");
            image.insert(image.begin() + long(from), grow, 0);
            for (const PeSection &other : sections)
                if (other.rawPosition >= from && other.rawSize)
                    headers.Put(image, other.header + RAW_POSITION, 4, other.rawPosition + grow);
            headers.Put(image, pe.optional + INITIALIZED_SIZE, 4, pe.Field(pe.optional + INITIALIZED_SIZE, 4) + grow);
        }
        headers.Put(image, s.header + RAW_SIZE, 4, std::max(raw, s.rawSize));
        headers.Put(image, s.header + VIRTUAL_SIZE, 4, end - s.address);
        if (headers.resourceAddress == s.address)
            headers.Put(image, pe.DirectoryAt(RESOURCE_DIRECTORY) + 4, 4, end - s.address);
        std::fill(image.begin() + long(old), image.begin() + long(old + oldSize), 0);
        std::copy(data.begin(), data.end(), image.begin() + long(s.rawPosition + (at - s.address)));
        headers.Put(image, entry.entry, 4, at);
        headers.Put(image, entry.entry + 4, 4, uint32_t(data.size()));
        /* the check sum would have to cover the archive joined after the module;
           0 says that none was computed, which the system takes for programs */
        headers.Put(image, pe.optional + CHECKSUM, 4, 0);
    });
}

} // namespace qel
