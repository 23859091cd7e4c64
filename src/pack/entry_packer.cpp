#include "pack/entry_packer.h"

#include <vector>

#include "pack/compressor.h"
#include "pack/fast_crc.h"

namespace qel {

/* Bytes read from an entry's source at a time. */
constexpr size_t ReadPiece = 256 * 1024;

EntryPacker::EntryPacker(int level, bool solid, std::string scratchFolder)
    : level(level), solidArchive(solid), spool(std::move(scratchFolder))
{
}

EntryPacker::~EntryPacker() = default;

uint32_t SourceCrc(ByteSource &data)
{
    std::vector<uint8_t> piece(ReadPiece);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t n; (n = data.Read(piece.data(), piece.size())) != 0;)
        crc = FastCrc(crc, piece.data(), uint32_t(n));
    data.Rewind();
    return ~crc;
}

/* Compresses data into the spool; returns its CRC. */
uint32_t EntryPacker::Compress(ByteSource &data, uint64_t size, bool continues)
{
    if (!compressor)
        compressor = std::make_unique<Compressor>(level, solidArchive);
    spool.Clear();
    compressor->Begin(continues, spool, size);
    std::vector<uint8_t> piece(ReadPiece);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t n; (n = data.Read(piece.data(), piece.size())) != 0;) {
        crc = FastCrc(crc, piece.data(), uint32_t(n));
        compressor->Write(piece.data(), n);
    }
    compressor->End();
    spool.Rewind();
    data.Rewind();
    return ~crc;
}

PackedEntry EntryPacker::Pack(ByteSource &data, uint64_t size)
{
    PackedEntry entry;
    entry.size = size;
    entry.packed = &data;
    /* Empty data is stored: a reader passes it without touching the decoder. */
    if (level == 0 || size == 0) {
        entry.crc = SourceCrc(data);
        return entry;
    }
    bool continues = solidArchive && streamStarted;
    entry.crc = Compress(data, size, continues);
    if (!solidArchive && spool.Size() >= size)
        return entry; /* stored, read again; the next entry starts afresh, so nothing is lost */
    streamStarted = true;
    entry.method = uint8_t(MethodStored + level);
    entry.solid = continues;
    entry.size = spool.Size();
    entry.packed = &spool;
    return entry;
}

} // namespace qel
