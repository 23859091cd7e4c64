/*
 * Assembles archive bytes in memory from a stub, the marker, a main block and an ordered list of
 * pieces. The setters store state and return the builder so that calls chain. Entries and blocks
 * become bytes as soon as they are added, whereas the main block is made anew for each Build or
 * PieceOffsets call. Headers start with two zero bytes, which SetCheck fills once the bytes it
 * covers are in place. Free functions put finished bytes into streams and files, or take one
 * record out of an archive.
 */
#include "support/archive_builder.h"

namespace qeltest {

static const uint8_t marker[7] = {'Q', 'e', 'l', '!', 0x1A, 0x07, 0x00};

uint32_t Crc32(const uint8_t *data, size_t size)
{
    // Starting from all ones and inverting at the end makes empty input give 0.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) {
        crc ^= data[i];
        for (int k = 0; k < 8; k++)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

Bytes BytesOf(const std::string &text)
{
    return Bytes(text.begin(), text.end());
}

// Low byte first, with bits above 15 dropped: 0x1234 goes out as 34 12.
static void Put16(Bytes &out, uint32_t value)
{
    out.push_back((uint8_t)value);
    out.push_back((uint8_t)(value >> 8));
}

static void Put32(Bytes &out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

static void Append(Bytes &out, const Bytes &more)
{
    out.insert(out.end(), more.begin(), more.end());
}

/* The check value over bytes 2.. of a header whose first two bytes are a
   placeholder. */
static void SetCheck(Bytes &header, std::optional<uint16_t> given, bool bad)
{
    uint16_t check = (uint16_t)Crc32(header.data() + 2, header.size() - 2);
    // The sum wraps at 16 bits, so a right value of 0xFFFF becomes 0 and still differs.
    if (bad)
        check = (uint16_t)(check + 1);
    // Tested last, so an explicit value wins over bad.
    if (given)
        check = *given;
    header[0] = (uint8_t)check;
    header[1] = (uint8_t)(check >> 8);
}

Entry StoredFile(const std::string &name, const std::string &text)
{
    Entry entry;
    entry.name = name;
    entry.data = BytesOf(text);
    return entry;
}

Entry Directory(const std::string &name)
{
    Entry entry;
    entry.name = name;
    entry.attributes = 0x10;
    return entry;
}

Bytes FileHeaderBytes(const Entry &entry)
{
    Bytes h;
    uint16_t flags = entry.rawFlags ? entry.flags : (uint16_t)(entry.flags | 0x8000);
    uint32_t packed = entry.packedSize ? *entry.packedSize : (uint32_t)entry.data.size();
    uint32_t unpacked = entry.unpackedSize ? *entry.unpackedSize : (uint32_t)entry.data.size();
    uint32_t crc = entry.fileCrc ? *entry.fileCrc : Crc32(entry.data);
    uint16_t nameSize = entry.nameSize ? *entry.nameSize : (uint16_t)entry.name.size();
    // 32 is the length of the fixed fields written below; the name a.txt and 3 extra bytes give
    // 40.
    uint16_t headerSize = entry.headerSize ? *entry.headerSize
                                           : (uint16_t)(32 + entry.name.size() + entry.extra.size());
    Put16(h, 0);
    h.push_back(0x74);
    Put16(h, flags);
    Put16(h, headerSize);
    Put32(h, packed);
    Put32(h, unpacked);
    h.push_back(entry.hostSystem);
    Put32(h, crc);
    Put32(h, entry.fileTime);
    h.push_back(entry.unpackVersion);
    h.push_back(entry.method);
    Put16(h, nameSize);
    Put32(h, entry.attributes);
    Append(h, BytesOf(entry.name));
    // The check covers the name but not the extra bytes, which are appended afterwards although
    // the default headerSize counts them.
    SetCheck(h, entry.headerCrc, entry.badCheck);
    Append(h, entry.extra);
    return h;
}

Bytes BlockBytes(uint8_t type, uint16_t flags, const Bytes &headerTail, const Bytes &data)
{
    Bytes h;
    // The data is not counted: a 3-byte tail with flag 0x8000 gives 7 + 3 + 4 = 14.
    size_t size = 7 + headerTail.size() + ((flags & 0x8000) ? 4 : 0);
    Put16(h, 0);
    h.push_back(type);
    Put16(h, flags);
    Put16(h, (uint32_t)size);
    if (flags & 0x8000)
        Put32(h, (uint32_t)data.size());
    Append(h, headerTail);
    // Here the tail is covered too, so this step stays between appending the tail and appending
    // the data.
    SetCheck(h, std::nullopt, false);
    if (flags & 0x8000)
        Append(h, data);
    return h;
}

ArchiveBuilder &ArchiveBuilder::Stub(size_t size, uint8_t fill)
{
    stub_.assign(size, fill);
    return *this;
}

ArchiveBuilder &ArchiveBuilder::Stub(const Bytes &bytes)
{
    stub_ = bytes;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::MainFlags(uint16_t flags)
{
    // Replaces the whole flag word: called after WithComment, it drops 0x0002 unless flags holds
    // it, while the comment bytes stay in the main block.
    mainFlags_ = flags;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::BadMainCheck()
{
    badMainCheck_ = true;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::MainExtra(const Bytes &bytes)
{
    mainExtra_ = bytes;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::WithComment(const Comment &comment)
{
    comment_ = comment;
    mainFlags_ |= 0x0002;
    return *this;
}

ArchiveBuilder &ArchiveBuilder::WithComment(const std::string &text)
{
    Comment comment;
    comment.packed = BytesOf(text);
    return WithComment(comment);
}

ArchiveBuilder &ArchiveBuilder::Add(const Entry &entry)
{
    Bytes piece = FileHeaderBytes(entry);
    // Header and data form one piece with one offset. A packedSize set by the test changes only
    // the header field; all of the data is still appended.
    Append(piece, entry.data);
    pieces_.push_back(piece);
    return *this;
}

ArchiveBuilder &ArchiveBuilder::Block(uint8_t type, uint16_t flags, const Bytes &headerTail, const Bytes &data)
{
    pieces_.push_back(BlockBytes(type, flags, headerTail, data));
    return *this;
}

ArchiveBuilder &ArchiveBuilder::Raw(const Bytes &bytes)
{
    pieces_.push_back(bytes);
    return *this;
}

/* The comment block: 13 header bytes checked over 2..12, then the comment. */
static Bytes CommentBlock(const Comment &c)
{
    Bytes h;
    Put16(h, 0);
    h.push_back(0x75);
    Put16(h, 0);
    Put16(h, (uint32_t)(13 + c.packed.size()));
    Put16(h, c.unpackedSize ? *c.unpackedSize : (uint32_t)c.packed.size());
    h.push_back(c.unpackVersion);
    h.push_back(c.method);
    Put16(h, c.commentCrc ? *c.commentCrc : (Crc32(c.packed) & 0xFFFF));
    SetCheck(h, std::nullopt, c.badCheck);
    Append(h, c.packed);
    return h;
}

Bytes ArchiveBuilder::MainBlock() const
{
    Bytes tail;
    if (comment_)
        tail = CommentBlock(*comment_);
    // The comment block lies inside the main header and counts towards its size: a 5-byte comment
    // alone gives 13 + 18 = 31.
    Append(tail, mainExtra_);
    Bytes h;
    Put16(h, 0);
    h.push_back(0x73);
    Put16(h, mainFlags_);
    Put16(h, (uint32_t)(13 + tail.size()));
    Put16(h, 0);
    Put32(h, 0);
    // Only the 13 fixed bytes are covered, as the tail follows later; the comment block carries
    // its own check value.
    SetCheck(h, std::nullopt, badMainCheck_);
    Append(h, tail);
    return h;
}

std::vector<size_t> ArchiveBuilder::PieceOffsets() const
{
    std::vector<size_t> offsets;
    // The sum follows the order in which Build writes the parts. Offsets taken before the stub,
    // comment or main extra changes no longer match.
    size_t at = stub_.size() + sizeof marker + MainBlock().size();
    for (const Bytes &piece : pieces_) {
        offsets.push_back(at);
        at += piece.size();
    }
    return offsets;
}

Bytes ArchiveBuilder::Build() const
{
    Bytes out = stub_;
    out.insert(out.end(), marker, marker + sizeof marker);
    Append(out, MainBlock());
    for (const Bytes &piece : pieces_)
        Append(out, piece);
    return out;
}

Bytes ArchiveBuilder::Truncated(size_t dropLast) const
{
    Bytes out = Build();
    // Dropping the whole length or more gives an empty result instead of letting the unsigned
    // subtraction wrap.
    out.resize(dropLast < out.size() ? out.size() - dropLast : 0);
    return out;
}

FILE *OpenBytes(const Bytes &bytes)
{
    FILE *file = tmpfile();
    if (!file)
        return nullptr;
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        // Closing a tmpfile stream also deletes its file, so a failed write leaves nothing behind.
        fclose(file);
        return nullptr;
    }
    rewind(file);
    return file;
}

bool WriteFile(const std::string &path, const Bytes &bytes)
{
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first so that the file is closed even after a short write; it also flushes, so
    // its result can report a late write error.
    return fclose(file) == 0 && ok;
}

std::string WithoutIntegrityRecord(std::string archive)
{
    // The literal's terminating zero is the seventh marker byte, hence the explicit length 7 in
    // the searches.
    static const char marker[] = "Qel!\x1a\x07";
    for (size_t at = archive.find(marker, 0, 7); at != std::string::npos; at = archive.find(marker, at + 1, 7)) {
        // The main header starts at at + 7, which puts its type at + 9 and its size at + 12 and
        // 13. A marker without that type, say inside a stub, is passed over.
        if (at + 14 > archive.size() || uint8_t(archive[at + 9]) != 0x73)
            continue;
        // The record starts where the main header ends: a marker at 100 and a header size of 13
        // give 120.
        size_t record = at + 7 + (uint8_t(archive[at + 12]) | uint8_t(archive[at + 13]) << 8);
        if (record + 7 <= archive.size() && uint8_t(archive[record + 2]) == 0x7B)
            archive.erase(record, uint8_t(archive[record + 5]) | uint8_t(archive[record + 6]) << 8);
        /* the main header no longer announces it, and holds its check value */
        archive[at + 10] = char(archive[at + 10] & ~0x40);
        // The flags lie within the 11 covered bytes, so the check value is computed after the bit
        // is cleared.
        uint16_t check = uint16_t(Crc32((const uint8_t *)archive.data() + at + 9, 11));
        archive[at + 7] = char(check);
        archive[at + 8] = char(check >> 8);
        break;
    }
    return archive;
}

} // namespace qeltest
