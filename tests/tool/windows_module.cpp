/*
 * Builds the bytes of a 32-bit PE image in memory, with a single section that holds resources.
 * WindowsModule groups dialogs, script and other data by resource type, Template turns each dialog
 * into its binary form, and ResourceSection works out where its parts begin before it writes the
 * tree that points to them. The Put helpers append little-endian values to a string, so the order
 * of the calls is the layout. The headers go in front last, and both halves are padded to the file
 * alignment.
 */
#include "tool/windows_module.h"

#include <cstdint>
#include <map>

namespace {

// The section lies at 0x200 in the file but at 0x1000 in memory: a byte 104 into it is at 0x268 in
// the file and at address 0x1068.
enum : uint32_t { SECTION_ADDRESS = 0x1000, FILE_ALIGNMENT = 0x200, DS_SETFONT = 0x40 };

void Put16(std::string &out, uint32_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}

void Put32(std::string &out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Overwrites four bytes in place, low byte first; at + 4 must not exceed the size, as nothing here
// grows the string.
void Set32(std::string &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out[at + size_t(i)] = char(v >> (8 * i) & 0xFF);
}

void PutText(std::string &out, const std::string &text)
{
    // Where char is signed, the cast stops a byte above 0x7F from spreading its sign: 0xE9 becomes
    // E9 00, not E9 FF.
    for (char c : text)
        Put16(out, uint8_t(c));
    Put16(out, 0);
}

// Pads relative to the start of out, so the image is aligned only if out itself lands on such a
// boundary.
void Align(std::string &out, size_t to)
{
    while (out.size() % to)
        out += '\0';
}

/* A template with a caption, a font and a button class for each control. */
std::string Template(const TestDialog &d)
{
    std::string t;
    // The pair 1 and 0xFFFF tells a reader that this is the extended form. There the style follows
    // the extended style; in the classic form it comes first.
    if (d.extended) {
        Put16(t, 1);
        Put16(t, 0xFFFF);
        Put32(t, 0); /* help */
        Put32(t, 0); /* extended style */
        Put32(t, 0x80C80000u | DS_SETFONT);
    } else {
        Put32(t, 0x80C80000u | DS_SETFONT);
        Put32(t, 0);
    }
    Put16(t, uint32_t(d.ids.size()));
    for (int i = 0; i < 4; i++)
        Put16(t, 10);
    Put16(t, 0);          /* no menu */
    Put16(t, 0);          /* the dialog class */
    PutText(t, d.name);   /* caption */
    // The font fields are here because DS_SETFONT is in the style; without that bit a reader would
    // take them for the first control.
    Put16(t, 8);          /* point size */
    if (d.extended) {
        Put16(t, 400);    /* weight */
        t += '\0';        /* italic */
        t += '\1';        /* character set */
    }
    PutText(t, "MS Shell Dlg");
    for (int id : d.ids) {
        // Each control starts on a multiple of 4 from the template's start, which holds in the
        // image too because ResourceSection aligns each resource's data to 4.
        Align(t, 4);
        if (d.extended) {
            Put32(t, 0);
            Put32(t, 0);
            Put32(t, 0x50010000u);
        } else {
            Put32(t, 0x50010000u);
            Put32(t, 0);
        }
        for (int i = 0; i < 4; i++)
            Put16(t, 5);
        // An identifier of -1 becomes FFFFFFFF in the extended form and FFFF in the classic one,
        // whose field has 16 bits.
        if (d.extended)
            Put32(t, uint32_t(id));
        else
            Put16(t, uint32_t(id) & 0xFFFF);
        Put16(t, 0xFFFF);
        Put16(t, 0x0080); /* Button */
        PutText(t, "Text of " + std::to_string(id));
        Put16(t, 0); /* no creation data */
    }
    return t;
}

struct Resource {
    std::string name;
    std::string data;
};

/* The resource section at SECTION_ADDRESS: type, name and language
   directories, the name strings, the data entries, then the data. */
std::string ResourceSection(const std::map<uint32_t, std::vector<Resource>> &types)
{
    // A directory takes 16 bytes and each entry 8. With SCRIPT as the one resource, root, type and
    // language take 24 each, so the strings start at 72, take 2 + 12 bytes, and the data entries
    // start at 88 and the data at 104.
    size_t directories = 16 + 8 * types.size();
    for (const auto &type : types)
        directories += 16 + 8 * type.second.size() + type.second.size() * (16 + 8);
    std::string head, strings, entries, data;
    size_t stringsAt = directories;
    size_t stringsSize = 0;
    for (const auto &type : types)
        for (const Resource &r : type.second)
            if (r.name[0] != '#')
                stringsSize += 2 + 2 * r.name.size();
    size_t entriesAt = (stringsAt + stringsSize + 3) & ~size_t(3);
    size_t count = 0;
    for (const auto &type : types)
        count += type.second.size();
    size_t dataAt = entriesAt + 16 * count;

    auto directory = [](std::string &out, size_t named, size_t numbered) {
        Put32(out, 0);
        Put32(out, 0);
        Put32(out, 0);
        Put16(out, uint32_t(named));
        Put16(out, uint32_t(numbered));
    };
    /* root, then each type's directory, then each name's language directory */
    directory(head, 0, types.size());
    size_t typeAt = 16 + 8 * types.size();
    for (const auto &type : types) {
        Put32(head, type.first);
        // The high bit says that the offset, counted from the section's start, leads to another
        // directory.
        Put32(head, 0x80000000u | uint32_t(typeAt));
        typeAt += 16 + 8 * type.second.size();
    }
    size_t languageAt = typeAt, entry = 0;
    for (const auto &type : types) {
        directory(head, 0, type.second.size());
        for (const Resource &r : type.second) {
            // Has to be the same test as the one that summed stringsSize, or the strings would not
            // fit before entriesAt. A # needs digits after it, as std::stoul throws without them.
            if (r.name[0] == '#') {
                Put32(head, uint32_t(std::stoul(r.name.substr(1))));
            } else {
                // Here the high bit marks a name string: a 16-bit length and the characters, with
                // no terminator.
                Put32(head, 0x80000000u | uint32_t(stringsAt + strings.size()));
                Put16(strings, uint32_t(r.name.size()));
                for (char c : r.name)
                    Put16(strings, uint8_t(c));
            }
            Put32(head, 0x80000000u | uint32_t(languageAt));
            languageAt += 16 + 8;
        }
    }
    // Goes through the resources in the order of the loop before, so the language directories land
    // where languageAt said.
    for (const auto &type : types)
        for (const Resource &r : type.second) {
            directory(head, 0, 1);
            Put32(head, 0x409);
            Put32(head, uint32_t(entriesAt + 16 * entry++));
            size_t at = dataAt + data.size();
            // Unlike the offsets in the tree, this is an address within the image, hence
            // SECTION_ADDRESS.
            Put32(entries, SECTION_ADDRESS + uint32_t(at));
            Put32(entries, uint32_t(r.data.size()));
            Put32(entries, 0);
            Put32(entries, 0);
            data += r.data;
            Align(data, 4);
        }
    std::string section = head + strings;
    section.resize(entriesAt, '\0');
    return section + entries + data;
}

} // namespace

std::string WindowsModule(const std::vector<TestDialog> &dialogs, const std::string &script,
                          const std::vector<TestResource> &others)
{
    // The map keeps the types ascending, as a resource directory needs its numbers, and joins
    // others to dialogs or script of the same type.
    std::map<uint32_t, std::vector<Resource>> types;
    for (const TestDialog &d : dialogs)
        types[5].push_back({d.name, Template(d)});
    if (!script.empty())
        types[10].push_back({"SCRIPT", script});
    for (const TestResource &r : others)
        types[r.type].push_back({"#" + std::to_string(r.name), r.data});
    std::string section = ResourceSection(types);

    std::string image(0x40, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Set32(image, 0x3C, 0x40);
    image += std::string("PE\0\0", 4);
    Put16(image, 0x14C); /* i386 */
    Put16(image, 1);     /* one section */
    Put32(image, 0);
    Put32(image, 0);
    Put32(image, 0);
    Put16(image, 224);    /* the optional header */
    Put16(image, 0x0102); /* an executable for 32-bit machines */
    std::string optional(224, '\0');
    optional[0] = 0x0B;
    optional[1] = 0x01;
    Set32(optional, 92, 16);                                    /* data directories */
    // A data directory is an address and a size, 8 bytes; resources are number 2, so at offset
    // 112.
    Set32(optional, 96 + 2 * 8, SECTION_ADDRESS);               /* resources */
    Set32(optional, 96 + 2 * 8 + 4, uint32_t(section.size()));
    image += optional;
    std::string header(".rsrc\0\0\0", 8);
    Put32(header, uint32_t(section.size()));
    Put32(header, SECTION_ADDRESS);
    // Rounds up to whole units: 700 bytes give 1024. The sizes stored before stay unpadded.
    uint32_t raw = uint32_t((section.size() + FILE_ALIGNMENT - 1) / FILE_ALIGNMENT * FILE_ALIGNMENT);
    Put32(header, raw);
    Put32(header, FILE_ALIGNMENT);
    header.resize(40, '\0');
    image += header;
    // The headers take 64 + 24 + 224 + 40 = 352 bytes, so this pads and cuts nothing off.
    image.resize(FILE_ALIGNMENT, '\0');
    section.resize(raw, '\0');
    return image + section;
}
