/*
 * The choice of method per entry: stored (0x30) or compressed (0x31 +
 * level - 1). In a non-solid archive an entry that compression does not make
 * smaller is stored; in a solid archive every entry with data passes through
 * the one compressor, so that its state and the reader's stay in step.
 * The data is read a piece at a time; the packed form waits in a spool.
 */
#ifndef QEL_PACK_ENTRY_PACKER_H
#define QEL_PACK_ENTRY_PACKER_H

#include <cstdint>
#include <memory>
#include <string>

#include "pack/archive_format.h"
#include "pack/byte_stream.h"
#include "pack/spool.h"

namespace qel {

class Compressor;

struct PackedEntry {
    uint8_t method = MethodStored;
    bool solid = false;  /* file-header flag 0x0010: continues the previous state */
    uint32_t crc = 0;    /* complemented CRC-32 of the data, as headers store it */
    uint64_t size = 0;   /* bytes of packed */
    ByteSource *packed;  /* rewound: the spool, or for a stored entry the data itself */
};

class EntryPacker {
public:
    /* scratchFolder: where a large entry's packed data waits (empty: the
       system's place for temporary files). */
    EntryPacker(int level, bool solid, std::string scratchFolder = std::string());
    ~EntryPacker();
    EntryPacker(const EntryPacker &) = delete;
    EntryPacker &operator=(const EntryPacker &) = delete;

    /* Reads data (size bytes, as its source promises) and packs it. The
       result's packed source is valid until the next Pack. */
    PackedEntry Pack(ByteSource &data, uint64_t size);

private:
    uint32_t Compress(ByteSource &data, uint64_t size, bool continues);

    int level;
    bool solidArchive;
    bool streamStarted = false; /* a compressed entry of this archive came before */
    std::unique_ptr<Compressor> compressor;
    Spool spool;
};

/* Complemented CRC-32 of a whole source, read once (and rewound). */
uint32_t SourceCrc(ByteSource &data);

} // namespace qel

#endif
