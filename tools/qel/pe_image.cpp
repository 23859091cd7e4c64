/*
 * Turns the raw bytes of a Windows program into headers, sections and resource entries. The
 * PeImage constructor reads the headers and section table once; after that, image addresses become
 * file offsets through Offset, and offsets within the resource tree through ResourceTree::At,
 * which ends in Offset. Field checks a read against the file and then hands it to Little, which
 * checks nothing. A PeImage keeps a reference to the caller's bytes and a ResourceTree one to its
 * image, so the bytes must outlive the image and the image the tree.
 */
#include "pe_image.h"

namespace qel {

namespace {

/* Where the fields lie. */
enum : uint32_t {
    PE_OFFSET = 0x3C, /* in the DOS header: the file offset of "PE\0\0" */
    /* the file header, after the signature */
    SECTION_COUNT = 6,
    OPTIONAL_SIZE = 20,
    CHARACTERISTICS = 22,
    OPTIONAL_HEADER = 24,
    /* the optional header */
    MAGIC_PE32 = 0x10B,
    MAGIC_PE32_PLUS = 0x20B,
    SECTION_ALIGNMENT = 32,
    FILE_ALIGNMENT = 36,
    DIRECTORY_COUNT = 92, /* PE32+: 16 further on */
    DIRECTORIES = 96,
    WIDE_DIRECTORIES_SHIFT = 16,
    /* a section header */
    SECTION_HEADER_SIZE = 40,
    VIRTUAL_SIZE = 8,
    VIRTUAL_ADDRESS = 12,
    RAW_SIZE = 16,
    RAW_POSITION = 20,
    /* the resource tree */
    DIRECTORY_NAMED = 12,
    DIRECTORY_NUMBERED = 14,
    DIRECTORY_ENTRIES = 16,
    ENTRY_SIZE = 8,
    HIGH_BIT = 0x80000000u, /* a name: named entry; a target: subdirectory */
    DATA_ENTRY_SIZE = 16,
};

// Folds the bytes from the highest down, so 78 56 gives 0x56 << 8 | 0x78 = 0x5678. There is no
// bounds check: the caller must know that at + size lies within b.
uint32_t Little(const std::vector<uint8_t> &b, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--)
        value = value << 8 | b[at + size_t(i)];
    return value;
}

} // namespace

bool IsWindowsImage(const std::vector<uint8_t> &file)
{
    // 0x40 bytes are just enough for the four-byte field at 0x3C, which is read next without a
    // check.
    if (file.size() < 0x40 || file[0] != 'M' || file[1] != 'Z')
        return false;
    size_t pe = Little(file, PE_OFFSET, 4);
    // pe is tested against the size first, so that the subtraction cannot wrap; the 24 bytes
    // required cover both the signature and the file header.
    return pe <= file.size() && file.size() - pe >= OPTIONAL_HEADER && file[pe] == 'P' && file[pe + 1] == 'E' &&
           !file[pe + 2] && !file[pe + 3];
}

PeImage::PeImage(const std::vector<uint8_t> &file) : file(file)
{
    if (!IsWindowsImage(file))
        throw PeError("the module is not a Windows program");
    size_t pe = Field(PE_OFFSET, 4);
    unsigned count = Field(pe + SECTION_COUNT, 2);
    characteristics = Field(pe + CHARACTERISTICS, 2);
    optional = pe + OPTIONAL_HEADER;
    size_t table = optional + Field(pe + OPTIONAL_SIZE, 2);
    uint32_t magic = Field(optional, 2);
    if (magic != MAGIC_PE32 && magic != MAGIC_PE32_PLUS)
        throw PeError("the module is not a 32-bit Windows program");
    wide = magic == MAGIC_PE32_PLUS;
    sectionAlignment = Field(optional + SECTION_ALIGNMENT, 4);
    fileAlignment = Field(optional + FILE_ALIGNMENT, 4);
    // In a PE32+ image both positions move by 16: the count from 92 to 108, the directories from
    // 96 to 112.
    size_t shift = wide ? size_t(WIDE_DIRECTORIES_SHIFT) : 0;
    directoryCount = Field(optional + DIRECTORY_COUNT + shift, 4);
    directories = optional + DIRECTORIES + shift;
    for (unsigned i = 0; i < count; i++) {
        // The table starts where the optional header ends by its own stated size. A section count
        // too large for the file ends in Field's PeError.
        size_t h = table + SECTION_HEADER_SIZE * size_t(i);
        sections.push_back({h, Field(h + VIRTUAL_ADDRESS, 4), Field(h + VIRTUAL_SIZE, 4), Field(h + RAW_SIZE, 4),
                            Field(h + RAW_POSITION, 4)});
    }
}

uint32_t PeImage::Field(size_t at, int size) const
{
    // Compares by subtraction, since at + size could wrap for an offset near the top of size_t.
    if (at > file.size() || file.size() - at < size_t(size))
        throw PeError("the module is not a complete Windows program (a header lies past its end)");
    return Little(file, at, size);
}

uint32_t PeImage::DirectoryAddress(unsigned index) const
{
    return index < directoryCount ? Field(DirectoryAt(index), 4) : 0;
}

uint32_t PeImage::DirectorySize(unsigned index) const
{
    return index < directoryCount ? Field(DirectoryAt(index) + 4, 4) : 0;
}

/* A section's range in the image is the larger of its two sizes: the
   linker may leave either short of the other. */
const PeSection *PeImage::SectionOf(uint32_t address) const
{
    for (const PeSection &s : sections) {
        uint64_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
        // The difference is compared, not the end address, because s.address + span may not fit in
        // 32 bits. Where ranges overlap, the first section in the table wins.
        if (address >= s.address && address - s.address < span)
            return &s;
    }
    return nullptr;
}

// With a section at address 0x1000, raw size 0x200 and raw position 0x400, address 0x1010 and
// count 0x20 give within = 0x10, and 0x30 fits in 0x200, so the result is 0x410. An address past
// the raw size but inside the virtual size belongs to the section, yet has no bytes in the file
// and is refused.
size_t PeImage::Offset(uint32_t address, uint32_t count) const
{
    const PeSection *s = SectionOf(address);
    uint64_t within = s ? address - s->address : 0;
    if (!s || within + count > s->rawSize)
        throw PeError("a part of the module lies outside its sections");
    uint64_t at = uint64_t(s->rawPosition) + within;
    if (at + count > file.size())
        throw PeError("the module is not a complete Windows program (a section lies past its end)");
    return size_t(at);
}

/* The file offset of count bytes at offset from the tree's start, which
   must lie in the data of the section the tree begins in. */
size_t ResourceTree::At(uint32_t offset, uint32_t count) const
{
    // Without a resource directory root is 0, which ends in the error below unless a section
    // covers address 0.
    const PeSection *s = image.SectionOf(root);
    uint64_t address = uint64_t(root) + offset;
    if (!s || address + count > uint64_t(s->address) + s->rawSize)
        throw PeError("a resource of the module lies outside its resource section");
    return image.Offset(uint32_t(address), count);
}

// The fixed 16 bytes are checked first, because they hold the counts; then the whole directory is
// checked with its entries. Two named and three numbered ones make 16 + 8 * 5 = 56 bytes. Targets
// are not checked here, but when a later call follows them.
std::vector<ResourceEntry> ResourceTree::Entries(uint32_t offset) const
{
    size_t at = At(offset, DIRECTORY_ENTRIES);
    uint32_t count = image.Field(at + DIRECTORY_NAMED, 2) + image.Field(at + DIRECTORY_NUMBERED, 2);
    at = At(offset, DIRECTORY_ENTRIES + ENTRY_SIZE * count);
    std::vector<ResourceEntry> entries;
    for (uint32_t i = 0; i < count; i++) {
        size_t e = at + DIRECTORY_ENTRIES + ENTRY_SIZE * size_t(i);
        uint32_t name = image.Field(e, 4), target = image.Field(e + 4, 4);
        entries.push_back({(name & HIGH_BIT) != 0, name & ~HIGH_BIT, target & ~HIGH_BIT, (target & HIGH_BIT) != 0});
    }
    return entries;
}

// Only for an entry with named set, as id is a number otherwise. At id stands a 16-bit count of
// units, then the units themselves; 0x00E9 comes out as the two bytes C3 A9.
std::string ResourceTree::Name(const ResourceEntry &entry) const
{
    uint32_t units = image.Field(At(entry.id, 2), 2);
    size_t at = At(entry.id + 2, 2 * units);
    std::string out;
    for (uint32_t i = 0; i < units; i++) {
        uint32_t c = image.Field(at + 2 * size_t(i), 2);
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

// The address returned is an image address, not an offset in the tree, and is not checked here;
// PeImage::Offset turns it into a file offset and checks it together with the size.
ResourceData ResourceTree::Data(uint32_t offset) const
{
    size_t at = At(offset, DATA_ENTRY_SIZE);
    return {at, image.Field(at, 4), image.Field(at + 4, 4)};
}

} // namespace qel
