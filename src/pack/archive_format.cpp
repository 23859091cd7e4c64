#include "pack/archive_format.h"

#include "archive/volume_record.h"

#include "archive/headers.h"
#include "integrity/crc.h"
#include "pack/entry_names.h"

namespace qel {

void Put16(Bytes &out, uint32_t value)
{
    // The casts drop higher bits, so 0x1234 gives 34 12 and anything above 16 bits is lost.
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(Bytes &out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Put64(Bytes &out, uint64_t value)
{
    Put32(out, uint32_t(value));
    Put32(out, uint32_t(value >> 32));
}

/* Writes the check value into the first two bytes of a finished header. */
static void SealHeader(Bytes &header, size_t start, size_t size)
{
    uint16_t check = HeaderCheck(header.data() + start, size);
    header[start] = uint8_t(check);
    header[start + 1] = uint8_t(check >> 8);
}

uint16_t HeaderCheck(const uint8_t *header, size_t size)
{
    // Skips the two check bytes, so their content does not affect the result. size must be at
    // least 2, or the subtraction wraps.
    uint32_t crc = UpdateCrc(0xFFFFFFFFu, header + 2, uint32_t(size - 2));
    return uint16_t(~crc);
}

uint32_t DataCrc(const uint8_t *data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    /* UpdateCrc takes 32-bit sizes; entries stay below 2 GiB, but be exact. */
    while (size > 0) {
        // Pieces of at most 1 GiB keep the cast to 32 bits exact. With size 0 the loop is skipped
        // and the result is 0.
        uint32_t piece = size > 0x40000000u ? 0x40000000u : uint32_t(size);
        crc = UpdateCrc(crc, data, piece);
        data += piece;
        size -= piece;
    }
    return ~crc;
}

Bytes BuildMarker()
{
    return Bytes(ArchiveMarker, ArchiveMarker + MARKER_SIZE);
}

Bytes BuildMainHeader(uint16_t flags, const Bytes &comment, const Bytes &packed, uint8_t method)
{
    Bytes out;
    const Bytes &data = method == MethodStored ? comment : packed;
    size_t commentBlock = comment.empty() ? 0 : COMMENT_HEADER_SIZE + data.size();
    if (!comment.empty())
        flags |= MAIN_HAS_COMMENT;
    Put16(out, 0);
    out.push_back(BLOCK_MAIN);
    Put16(out, flags);
    // The size spans the comment block too, while the check below covers only the main header's
    // own bytes; the comment block carries its own.
    Put16(out, uint32_t(MAIN_HEADER_SIZE + commentBlock));
    Put16(out, 0); /* reserved */
    Put32(out, 0); /* reserved */
    SealHeader(out, 0, MAIN_HEADER_SIZE);
    if (comment.empty())
        return out;

    size_t start = out.size();
    Put16(out, 0);
    out.push_back(BLOCK_COMMENT);
    Put16(out, 0);
    // This size counts the bytes as stored, packed or not; the next field holds the unpacked
    // length.
    Put16(out, uint32_t(COMMENT_HEADER_SIZE + data.size()));
    Put16(out, uint32_t(comment.size()));
    out.push_back(UnpackVersion);
    out.push_back(method);
    Put16(out, DataCrc(comment.data(), comment.size()) & 0xFFFF);
    SealHeader(out, start, COMMENT_HEADER_SIZE);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

/* The name block: the name in UTF-8 for the file header after it. */
static void PutNameBlock(Bytes &out, const std::string &name)
{
    size_t start = out.size();
    Put16(out, 0);
    out.push_back(BLOCK_NAME);
    Put16(out, 0);
    Put16(out, uint32_t(NAME_BLOCK_HEADER_SIZE + name.size()));
    out.insert(out.end(), name.begin(), name.end());
    SealHeader(out, start, out.size() - start);
}

/*
 * Block 0x74: 0/2 check, 2/1 type, 3/2 flags, 5/2 headerSize, 7/4 packedSize,
 * 11/4 unpackedSize, 15/1 hostSystem, 16/4 fileCrc, 20/4 fileTime,
 * 24/1 unpackVersion, 25/1 method, 26/2 nameSize, 28/4 attributes, 32 name.
 * Block 0x7D: the same, but 7/4 dataSize (the data in this block), and before
 * the name at 44: 32/4 the high half of unpackedSize and 36/8 packedSize.
 */
Bytes BuildFileHeader(const FileHeaderFields &fields, uint64_t dataSize)
{
    Bytes out;
    bool whole;
    std::string name = HeaderName(fields.name, &whole);
    if (!whole)
        PutNameBlock(out, fields.name);
    size_t start = out.size();
    Put16(out, 0);
    out.push_back(fields.wide ? BLOCK_WIDE_FILE : BLOCK_FILE);
    Put16(out, fields.flags);
    Put16(out, uint32_t((fields.wide ? WIDE_HEADER_SIZE : FILE_HEADER_SIZE) + name.size()));
    Put32(out, uint32_t(fields.wide ? dataSize : fields.packedSize));
    Put32(out, uint32_t(fields.unpackedSize));
    out.push_back(fields.hostSystem);
    Put32(out, fields.fileCrc);
    Put32(out, fields.fileTime);
    out.push_back(fields.unpackVersion);
    out.push_back(fields.method);
    Put16(out, uint32_t(name.size()));
    Put32(out, fields.attributes);
    if (fields.wide) {
        Put32(out, uint32_t(fields.unpackedSize >> 32));
        Put64(out, fields.packedSize);
    }
    out.insert(out.end(), name.begin(), name.end());
    SealHeader(out, start, out.size() - start);
    return out;
}

Bytes BuildDataBlock(uint32_t dataSize)
{
    Bytes out;
    Put16(out, 0);
    out.push_back(BLOCK_WIDE_FILE);
    Put16(out, FlagHasData | WIDE_DATA_BLOCK);
    Put16(out, DATA_BLOCK_SIZE);
    Put32(out, dataSize);
    SealHeader(out, 0, out.size());
    return out;
}

Bytes BuildIntegrityRecord(const RecordFields &fields)
{
    Bytes out;
    Put16(out, 0);
    out.push_back(BLOCK_INTEGRITY);
    Put16(out, fields.coversResource ? RECORD_SCRIPT_RESOURCE : 0);
    Put16(out, INTEGRITY_RECORD_SIZE);
    Put32(out, fields.volumeLength);
    Put32(out, fields.crcAfter);
    Put32(out, fields.crcBefore);
    Put32(out, fields.coversResource ? fields.resourceCrc : 0);
    SealHeader(out, 0, INTEGRITY_RECORD_SIZE);
    return out;
}

} // namespace qel
