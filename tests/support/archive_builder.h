/*
 * Hand-made archive bytes for tests: a stub before the archive, the marker,
 * a main header with flags and an optional stored comment, file headers with
 * every field settable (right or deliberately wrong check values), blocks of
 * any type, raw bytes and truncation. Check values are computed here with a
 * bit-at-a-time CRC-32, independently of the code under test.
 */
#ifndef QEL_TESTS_SUPPORT_ARCHIVE_BUILDER_H
#define QEL_TESTS_SUPPORT_ARCHIVE_BUILDER_H

#include <stdint.h>
#include <stdio.h>

#include <optional>
#include <string>
#include <vector>

namespace qeltest {

using Bytes = std::vector<uint8_t>;

/* Standard CRC-32 (reflected, 0xEDB88320): the value a file header stores. */
uint32_t Crc32(const uint8_t *data, size_t size);
inline uint32_t Crc32(const Bytes &data) { return Crc32(data.data(), data.size()); }

Bytes BytesOf(const std::string &text);

/* One file header and the packed data that follows it. Unset optionals take
   the value that a well-formed archive would hold. */
struct Entry {
    std::string name;                     /* as stored; either slash */
    Bytes data;                           /* the packed bytes as they appear in the archive */
    uint16_t flags = 0;                   /* 0x8000 is added unless rawFlags */
    bool rawFlags = false;
    std::optional<uint32_t> packedSize;   /* default: data.size() */
    std::optional<uint32_t> unpackedSize; /* default: data.size() */
    std::optional<uint32_t> fileCrc;      /* default: Crc32(data) */
    uint8_t hostSystem = 2;
    uint32_t fileTime = 0x5A6B7000;       /* 2025-03-11 14:00:00 */
    uint8_t unpackVersion = 20;
    uint8_t method = 0x30;
    std::optional<uint16_t> nameSize;     /* default: name.size() */
    uint32_t attributes = 0x20;
    std::optional<uint16_t> headerSize;   /* default: 32 + name + extra */
    Bytes extra;                          /* bytes between the name and headerSize */
    std::optional<uint16_t> headerCrc;    /* default: the right check value */
    bool badCheck = false;                /* store the right check value plus one */
};

/* A stored file entry holding text. */
Entry StoredFile(const std::string &name, const std::string &text);
/* A directory entry (attribute 0x10, host 2). */
Entry Directory(const std::string &name);

/* The archive comment, embedded in the main header (main flag 0x0002). */
struct Comment {
    Bytes packed;                         /* the comment bytes as stored */
    uint8_t unpackVersion = 20;
    uint8_t method = 0x30;
    std::optional<uint16_t> unpackedSize; /* default: packed.size() */
    std::optional<uint16_t> commentCrc;   /* default: low 16 bits of Crc32(packed) */
    bool badCheck = false;
};

/* The header bytes of one entry (fixed part, name, extra), check included. */
Bytes FileHeaderBytes(const Entry &entry);

/* A block of any type: 7 common bytes, headerTail, then data when flag 0x8000
   (whose 4-byte size then leads headerTail). Check value over bytes 2.. . */
Bytes BlockBytes(uint8_t type, uint16_t flags, const Bytes &headerTail, const Bytes &data);

class ArchiveBuilder {
public:
    /* Bytes before the marker (an executable stub). */
    ArchiveBuilder &Stub(size_t size, uint8_t fill = 0x4D);
    ArchiveBuilder &Stub(const Bytes &bytes);
    ArchiveBuilder &MainFlags(uint16_t flags);
    ArchiveBuilder &BadMainCheck();
    /* Extra main-header bytes (after the comment), counted in headerSize. */
    ArchiveBuilder &MainExtra(const Bytes &bytes);
    ArchiveBuilder &WithComment(const Comment &comment);
    ArchiveBuilder &WithComment(const std::string &text);
    ArchiveBuilder &Add(const Entry &entry);
    ArchiveBuilder &Block(uint8_t type, uint16_t flags, const Bytes &headerTail, const Bytes &data);
    ArchiveBuilder &Raw(const Bytes &bytes);

    /* Offset of the marker in the built bytes (the stub's size). */
    size_t ArchiveOffset() const { return stub_.size(); }
    /* Offset of each piece added (entry or block or raw) in the built bytes. */
    std::vector<size_t> PieceOffsets() const;

    Bytes Build() const;
    /* The built bytes without their last dropLast bytes. */
    Bytes Truncated(size_t dropLast) const;

private:
    Bytes MainBlock() const;

    Bytes stub_;
    uint16_t mainFlags_ = 0;
    bool badMainCheck_ = false;
    Bytes mainExtra_;
    std::optional<Comment> comment_;
    std::vector<Bytes> pieces_;
};

/* A temporary read-only-use stream holding bytes, positioned at 0 (closed
   with fclose). Null on failure. */
FILE *OpenBytes(const Bytes &bytes);

/* An archive (or installer) as a writer without integrity records makes
   it: the record after the first main header is taken out, so that damage
   reaches the walk and the decoder instead of the start-up check. */
std::string WithoutIntegrityRecord(std::string archive);

/* Writes bytes to a file; false on failure. */
bool WriteFile(const std::string &path, const Bytes &bytes);

} // namespace qeltest

#endif
