#include "pack/entry_packer.h"

#include "pack/compressor.h"

namespace qel {

EntryPacker::EntryPacker(int level, bool solid) : level(level), solidArchive(solid) {}

EntryPacker::~EntryPacker() = default;

PackedEntry EntryPacker::Pack(const Bytes &data)
{
    PackedEntry entry;
    /* Empty data is stored: a reader passes it without touching the decoder. */
    if (level == 0 || data.empty()) {
        entry.packed = data;
        return entry;
    }
    if (!compressor)
        compressor = std::make_unique<Compressor>(level, solidArchive);
    bool continues = solidArchive && streamStarted;
    Bytes packed = compressor->Compress(data.data(), data.size(), continues);
    if (!solidArchive && packed.size() >= data.size()) {
        entry.packed = data; /* the next entry starts afresh, so nothing is lost */
        return entry;
    }
    streamStarted = true;
    entry.method = uint8_t(MethodStored + level);
    entry.solid = continues;
    entry.packed = std::move(packed);
    return entry;
}

} // namespace qel
