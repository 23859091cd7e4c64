/*
 * The one reader of Windows program images in the tool: the headers, the
 * section table and the resource tree, every field checked against the
 * file before it is read. It serves two callers with contracts of their
 * own: the script check reads a module's dialogs (module_windows.cpp, which
 * turns any failure into one ModuleError complaint), and qel a rewrites an
 * installer's manifest and version information (windows_image.cpp, whose
 * ImageError says what is wrong). So a PeError's text is the rewriter's.
 */
#ifndef QEL_TOOLS_PE_IMAGE_H
#define QEL_TOOLS_PE_IMAGE_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

/* The image cannot be read; the text says why. */
struct PeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* True when the bytes begin as a Windows program does: "MZ", and at the
   offset it gives the signature "PE\0\0" with the file header after it. */
bool IsWindowsImage(const std::vector<uint8_t> &file);

struct PeSection {
    size_t header;        /* file offset of its header */
    uint32_t address;     /* its first byte in the image */
    uint32_t virtualSize; /* its size in the image */
    uint32_t rawSize;     /* its size in the file */
    uint32_t rawPosition; /* file offset of its data */
};

/* The headers and the section table, read when made (PE32 or PE32+). */
class PeImage {
public:
    /* Throws PeError when the file is no Windows program or its headers
       lie past its end. */
    explicit PeImage(const std::vector<uint8_t> &file);

    /* The little-endian field of size bytes (1..4) at a file offset. */
    uint32_t Field(size_t at, int size) const;

    /* The address and size of data directory index (0, 0 when the image
       has fewer directories), and where the directory's fields lie. */
    uint32_t DirectoryAddress(unsigned index) const;
    uint32_t DirectorySize(unsigned index) const;
    size_t DirectoryAt(unsigned index) const { return directories + 8 * size_t(index); }

    /* The section whose image range holds address, or null. */
    const PeSection *SectionOf(uint32_t address) const;

    /* The file offset of count bytes at an image address; throws PeError
       unless they lie in one section's data and in the file. */
    size_t Offset(uint32_t address, uint32_t count) const;

    const std::vector<uint8_t> &file;
    bool wide = false; /* PE32+, a 64-bit program */
    uint32_t characteristics = 0;
    size_t optional = 0; /* file offset of the optional header */
    uint32_t sectionAlignment = 0, fileAlignment = 0;
    uint32_t directoryCount = 0;
    std::vector<PeSection> sections;

private:
    size_t directories = 0; /* file offset of the data directories */
};

/* One entry of a resource directory: a number or a name, and what it leads to. */
struct ResourceEntry {
    bool named = false;
    uint32_t id = 0;     /* a numbered entry's number; a named one's name offset */
    uint32_t target = 0; /* offset from the tree's start */
    bool subdirectory = false;
};

/* The address and size of a resource's data, and where its data entry lies. */
struct ResourceData {
    size_t entry; /* file offset of the data entry */
    uint32_t address, size;
};

/* The resource tree at the image's resource directory. */
class ResourceTree {
public:
    explicit ResourceTree(const PeImage &image) : image(image), root(image.DirectoryAddress(RESOURCE_DIRECTORY)) {}

    /* The entries of the directory at offset (0: the root), named ones first. */
    std::vector<ResourceEntry> Entries(uint32_t offset) const;

    /* A named entry's name, its UTF-16 as UTF-8. */
    std::string Name(const ResourceEntry &entry) const;

    /* The data entry at offset. */
    ResourceData Data(uint32_t offset) const;

    enum { RESOURCE_DIRECTORY = 2 };

private:
    size_t At(uint32_t offset, uint32_t count) const;

    const PeImage &image;
    uint32_t root;
};

} // namespace qel

#endif
