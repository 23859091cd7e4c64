// Takes from a built Linux module what nothing reads when it runs: the
// section table and the sections outside every segment (names, comments),
// about 2 KiB that every installer would carry.
//
//   qel_elftrim MODULE
//
// The program headers and every byte of every segment stay as they are;
// the file ends after the last segment's bytes. A file whose section table
// does not lie past all of them is left as it is (exit 1, with a message).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint64_t Read(const std::vector<unsigned char> &file, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = v << 8 | file.at(at + size_t(i));
    return v;
}

void Write(std::vector<unsigned char> &file, size_t at, int bytes, uint64_t v)
{
    for (int i = 0; i < bytes; i++, v >>= 8)
        file.at(at + size_t(i)) = (unsigned char)(v & 0xFF);
}

int Fail(const std::string &path, const char *why)
{
    std::fprintf(stderr, "qel_elftrim: %s: %s\n", path.c_str(), why);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: qel_elftrim MODULE\n");
        return 2;
    }
    std::string path = argv[1];
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 64 || file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F' || file[5] != 1)
        return Fail(path, "not a little-endian ELF file");
    bool wide = file[4] == 2;
    int word = wide ? 8 : 4;
    size_t phoff = size_t(Read(file, wide ? 32 : 28, word));
    size_t shoff = size_t(Read(file, wide ? 40 : 32, word));
    size_t phentsize = size_t(Read(file, wide ? 54 : 42, 2)), phnum = size_t(Read(file, wide ? 56 : 44, 2));
    uint64_t end = phoff + phentsize * phnum;
    for (size_t i = 0; i < phnum; i++) {
        size_t h = phoff + i * phentsize;
        uint64_t offset = Read(file, h + (wide ? 8 : 4), word);
        uint64_t size = Read(file, h + (wide ? 32 : 16), word);
        if (offset + size > end)
            end = offset + size;
    }
    if (shoff == 0)
        return 0; /* trimmed already */
    if (shoff < end || end > file.size())
        return Fail(path, "the section table lies inside the segments");
    Write(file, wide ? 40 : 32, word, 0);          /* no section table */
    Write(file, wide ? 58 : 46, 2, 0);             /* its entry size, */
    Write(file, wide ? 60 : 48, 2, 0);             /* count */
    Write(file, wide ? 62 : 50, 2, 0);             /* and names */
    file.resize(size_t(end));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    return out ? 0 : Fail(path, "cannot be written");
}
