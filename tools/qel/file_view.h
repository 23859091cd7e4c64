/*
 * Bounded reads of little- or big-endian integers from a file held in
 * memory: a read outside it throws ModuleError with the view's complaint.
 */
#ifndef QEL_TOOLS_FILE_VIEW_H
#define QEL_TOOLS_FILE_VIEW_H

#include <cstdint>
#include <string>
#include <vector>

#include "module_resources.h"

namespace qel {

// Holds a reference to the file's bytes, not a copy, so the vector must outlive the view and keep
// its contents.
class FileView {
public:
    FileView(const std::vector<uint8_t> &file, std::string damage, bool bigEndian = false)
        : file(file), damage(std::move(damage)), bigEndian(bigEndian)
    {
    }

    size_t Size() const { return file.size(); }
    // Subtracting instead of adding at and count avoids overflow with huge values read from a
    // file. With 100 bytes, at 98 and count 4 fails since 4 > 2; at 100 with count 0 passes.
    bool Has(uint64_t at, uint64_t count) const { return at <= file.size() && count <= file.size() - at; }
    void Need(uint64_t at, uint64_t count) const
    {
        if (!Has(at, count))
            throw ModuleError(damage);
    }
    // bytes must be 1 to 8, the width of the result.
    uint64_t Unsigned(uint64_t at, int bytes) const
    {
        Need(at, uint64_t(bytes));
        uint64_t value = 0;
        for (int i = 0; i < bytes; i++) {
            // The bytes 12 34 give 0x3412 little-endian (shifts 0, 8) and 0x1234 big-endian
            // (shifts 8, 0).
            int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            value |= uint64_t(file[size_t(at) + size_t(i)]) << shift;
        }
        return value;
    }
    uint32_t U8(uint64_t at) const { return uint32_t(Unsigned(at, 1)); }
    uint32_t U16(uint64_t at) const { return uint32_t(Unsigned(at, 2)); }
    uint32_t U32(uint64_t at) const { return uint32_t(Unsigned(at, 4)); }
    uint64_t U64(uint64_t at) const { return Unsigned(at, 8); }
    std::string Bytes(uint64_t at, uint64_t count) const
    {
        Need(at, count);
        return std::string(file.begin() + long(at), file.begin() + long(at + count));
    }
    const std::string &Damage() const { return damage; }

private:
    const std::vector<uint8_t> &file;
    std::string damage;
    bool bigEndian;
};

} // namespace qel

#endif
