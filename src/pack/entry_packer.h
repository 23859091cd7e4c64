/*
 * The choice of method per entry: stored (0x30) or compressed (0x31 +
 * level - 1). In a non-solid archive an entry that compression does not make
 * smaller is stored; in a solid archive every entry with data passes through
 * the one compressor, so that its state and the reader's stay in step.
 */
#ifndef QEL_PACK_ENTRY_PACKER_H
#define QEL_PACK_ENTRY_PACKER_H

#include <cstdint>
#include <memory>

#include "pack/archive_format.h"

namespace qel {

class Compressor;

struct PackedEntry {
    uint8_t method = MethodStored;
    bool solid = false; /* file-header flag 0x0010: continues the previous state */
    Bytes packed;
};

class EntryPacker {
public:
    EntryPacker(int level, bool solid);
    ~EntryPacker();
    EntryPacker(const EntryPacker &) = delete;
    EntryPacker &operator=(const EntryPacker &) = delete;

    /* The packed form of the next entry's data. */
    PackedEntry Pack(const Bytes &data);

private:
    int level;
    bool solidArchive;
    bool streamStarted = false; /* a compressed entry of this archive came before */
    std::unique_ptr<Compressor> compressor;
};

} // namespace qel

#endif
