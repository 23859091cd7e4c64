#include "windows_image.h"

#include <algorithm>
#include <vector>

namespace qel {

namespace {

/* Little-endian fields at byte offsets; every offset is checked first. */
uint32_t Get(const Bytes &b, size_t at, int size)
{
    if (at + size_t(size) > b.size() || at + size_t(size) < at)
        throw ImageError("the module is not a complete Windows program (a header lies past its end)");
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--)
        value = value << 8 | b[at + size_t(i)];
    return value;
}

void Put(Bytes &b, size_t at, int size, uint32_t value)
{
    Get(b, at, size);
    for (int i = 0; i < size; i++)
        b[at + size_t(i)] = uint8_t(value >> (8 * i));
}

uint32_t Align(uint32_t value, uint32_t alignment)
{
    return alignment ? (value + alignment - 1) / alignment * alignment : value;
}

/* Where the headers' fields lie (offsets into the file). */
enum {
    PE_OFFSET = 0x3C,
    OPTIONAL_MAGIC_PE32 = 0x10B,
    /* in the optional header */
    INITIALIZED_SIZE = 8,
    SECTION_ALIGNMENT = 32,
    FILE_ALIGNMENT = 36,
    IMAGE_SIZE = 56,
    CHECKSUM = 64,
    DIRECTORY_COUNT = 92,
    DIRECTORIES = 96,
    RESOURCE_DIRECTORY = 2,
    SECURITY_DIRECTORY = 4,
    RELOCATION_DIRECTORY = 5,
    /* in a section header */
    SECTION_HEADER_SIZE = 40,
    VIRTUAL_SIZE = 8,
    VIRTUAL_ADDRESS = 12,
    RAW_SIZE = 16,
    RAW_POSITION = 20,
    /* in the resource tree */
    SUBDIRECTORY = 0x80000000u,
    DATA_ALIGNMENT = 8,
};

struct Section {
    size_t header;    /* file offset of its header */
    uint32_t address; /* its first byte in the image */
    uint32_t virtualSize;
    uint32_t rawSize;
    uint32_t rawPosition;
};

/* The headers of a PE32 image, and its section table. */
struct Image {
    size_t optional;
    std::vector<Section> sections;
    uint32_t sectionAlignment, fileAlignment;
    uint32_t resourceAddress;
    size_t resourceSection; /* index into sections */

    explicit Image(const Bytes &b)
    {
        if (!IsWindowsImage(b))
            throw ImageError("the module is not a Windows program");
        size_t pe = Get(b, PE_OFFSET, 4);
        unsigned count = Get(b, pe + 6, 2);
        optional = pe + 24;
        size_t table = optional + Get(b, pe + 20, 2);
        if (Get(b, optional, 2) != OPTIONAL_MAGIC_PE32)
            throw ImageError("the module is not a 32-bit Windows program");
        sectionAlignment = Get(b, optional + SECTION_ALIGNMENT, 4);
        fileAlignment = Get(b, optional + FILE_ALIGNMENT, 4);
        if (Get(b, optional + DIRECTORY_COUNT, 4) <= RELOCATION_DIRECTORY)
            throw ImageError("the module has no resources");
        if (Get(b, optional + DIRECTORIES + 8 * SECURITY_DIRECTORY + 4, 4) != 0)
            throw ImageError("the module is signed, and a signature would not hold for the changed module: "
                             "use the unsigned module and sign the installer");
        resourceAddress = Get(b, optional + DIRECTORIES + 8 * RESOURCE_DIRECTORY, 4);
        resourceSection = count;
        for (unsigned i = 0; i < count; i++) {
            size_t h = table + SECTION_HEADER_SIZE * i;
            Section s{h, Get(b, h + VIRTUAL_ADDRESS, 4), Get(b, h + VIRTUAL_SIZE, 4), Get(b, h + RAW_SIZE, 4),
                      Get(b, h + RAW_POSITION, 4)};
            if (resourceAddress && resourceAddress >= s.address && resourceAddress < s.address + s.virtualSize)
                resourceSection = i;
            sections.push_back(s);
        }
        if (resourceSection == count)
            throw ImageError("the module has no resources");
    }

    const Section &Resources() const { return sections[resourceSection]; }

    /* The file offset of an image address inside the resource section. */
    size_t FileOffset(uint32_t address, uint32_t size) const
    {
        const Section &s = Resources();
        if (address < s.address || uint64_t(address) + size > uint64_t(s.address) + s.rawSize)
            throw ImageError("a resource of the module lies outside its resource section");
        return s.rawPosition + (address - s.address);
    }

    /* The file offset of a resource tree entry's target, relative to the tree. */
    size_t TreeOffset(uint32_t offset) const { return FileOffset(resourceAddress + (offset & ~SUBDIRECTORY), 16); }
};

/* The entry of a directory whose numeric name is id (0: the first one). */
const uint32_t NO_ENTRY = 0xFFFFFFFFu;

/* The entry of a directory whose numeric name is id (0: the first one),
   or NO_ENTRY. */
uint32_t LookUp(const Bytes &b, size_t directory, uint16_t id, bool wantDirectory)
{
    unsigned named = Get(b, directory + 12, 2), numbered = Get(b, directory + 14, 2);
    for (unsigned i = 0; i < named + numbered; i++) {
        size_t entry = directory + 16 + 8 * i;
        uint32_t name = Get(b, entry, 4), target = Get(b, entry + 4, 4);
        if (id && (name & SUBDIRECTORY || name != id))
            continue;
        if (bool(target & SUBDIRECTORY) != wantDirectory)
            throw ImageError("the module's resource tree is not laid out as expected");
        return target;
    }
    return NO_ENTRY;
}

uint32_t FindEntry(const Bytes &b, size_t directory, uint16_t id, bool wantDirectory)
{
    uint32_t found = LookUp(b, directory, id, wantDirectory);
    if (found == NO_ENTRY)
        throw ImageError("the module has no resource " + std::to_string(id) + " of that kind");
    return found;
}

/* The file offset of the data entry (address, size) of a resource. */
size_t DataEntry(const Bytes &b, const Image &image, uint16_t type, uint16_t name)
{
    size_t root = image.TreeOffset(0);
    size_t names = image.TreeOffset(FindEntry(b, root, type, true));
    size_t languages = image.TreeOffset(FindEntry(b, names, name, true));
    return image.TreeOffset(FindEntry(b, languages, 0, false));
}

} // namespace

bool IsWindowsImage(const Bytes &bytes)
{
    if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z')
        return false;
    size_t pe = size_t(bytes[PE_OFFSET]) | size_t(bytes[PE_OFFSET + 1]) << 8 | size_t(bytes[PE_OFFSET + 2]) << 16 |
                size_t(bytes[PE_OFFSET + 3]) << 24;
    return pe + 4 <= bytes.size() && bytes[pe] == 'P' && bytes[pe + 1] == 'E' && !bytes[pe + 2] && !bytes[pe + 3];
}

bool HasResource(const Bytes &image, uint16_t type, uint16_t name)
{
    Image headers(image);
    size_t root = headers.TreeOffset(0);
    uint32_t names = LookUp(image, root, type, true);
    return names != NO_ENTRY && LookUp(image, headers.TreeOffset(names), name, true) != NO_ENTRY;
}

Bytes ReadResource(const Bytes &image, uint16_t type, uint16_t name)
{
    Image headers(image);
    size_t entry = DataEntry(image, headers, type, name);
    uint32_t address = Get(image, entry, 4), size = Get(image, entry + 4, 4);
    size_t at = headers.FileOffset(address, size);
    return Bytes(image.begin() + long(at), image.begin() + long(at + size));
}

void ReplaceResource(Bytes &image, uint16_t type, uint16_t name, const Bytes &data)
{
    Image headers(image);
    size_t entry = DataEntry(image, headers, type, name);
    uint32_t address = Get(image, entry, 4), oldSize = Get(image, entry + 4, 4);
    size_t old = headers.FileOffset(address, oldSize);
    if (data.size() <= oldSize) {
        std::fill(image.begin() + long(old), image.begin() + long(old + oldSize), 0);
        std::copy(data.begin(), data.end(), image.begin() + long(old));
        Put(image, entry + 4, 4, uint32_t(data.size()));
        Put(image, headers.optional + CHECKSUM, 4, 0);
        return;
    }
    /* At the end of the resource section. Only the base relocations may
       follow it in the image, and they move up when it grows into them:
       nothing refers to where they lie but the header. */
    Section s = headers.Resources();
    uint32_t at = Align(s.address + s.virtualSize, DATA_ALIGNMENT);
    uint32_t end = at + uint32_t(data.size());
    uint32_t imageEnd = Align(end, headers.sectionAlignment);
    for (const Section &other : headers.sections) {
        if (other.address <= s.address)
            continue;
        size_t relocations = headers.optional + DIRECTORIES + 8 * RELOCATION_DIRECTORY;
        if (other.address != Get(image, relocations, 4))
            throw ImageError("the module has sections after its resources that cannot move");
        uint32_t address = std::max(other.address, imageEnd);
        Put(image, other.header + VIRTUAL_ADDRESS, 4, address);
        Put(image, relocations, 4, address);
        imageEnd = Align(address + other.virtualSize, headers.sectionAlignment);
    }
    Put(image, headers.optional + IMAGE_SIZE, 4, imageEnd);
    /* the linker may leave the section's raw size short of the file
       alignment that the next section starts at */
    uint32_t room = Align(s.rawSize, headers.fileAlignment);
    uint32_t raw = Align(end - s.address, headers.fileAlignment);
    if (raw > room) {
        uint32_t grow = raw - room;
        uint32_t from = s.rawPosition + room;
        if (from > image.size())
            throw ImageError("the module is not a complete Windows program (a section lies past its end)");
        image.insert(image.begin() + long(from), grow, 0);
        for (const Section &other : headers.sections)
            if (other.rawPosition >= from && other.rawSize)
                Put(image, other.header + RAW_POSITION, 4, other.rawPosition + grow);
        Put(image, headers.optional + INITIALIZED_SIZE, 4, Get(image, headers.optional + INITIALIZED_SIZE, 4) + grow);
    }
    Put(image, s.header + RAW_SIZE, 4, std::max(raw, s.rawSize));
    Put(image, s.header + VIRTUAL_SIZE, 4, end - s.address);
    if (headers.resourceAddress == s.address)
        Put(image, headers.optional + DIRECTORIES + 8 * RESOURCE_DIRECTORY + 4, 4, end - s.address);
    std::fill(image.begin() + long(old), image.begin() + long(old + oldSize), 0);
    std::copy(data.begin(), data.end(), image.begin() + long(s.rawPosition + (at - s.address)));
    Put(image, entry, 4, at);
    Put(image, entry + 4, 4, uint32_t(data.size()));
    /* the check sum would have to cover the archive joined after the module;
       0 says that none was computed, which the system takes for programs */
    Put(image, headers.optional + CHECKSUM, 4, 0);
}

} // namespace qel
