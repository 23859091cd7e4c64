/*
 * The archive writer: marker, main header with an optional stored comment,
 * then one file header and its packed data per entry, onto an open file.
 * Entries are packed by EntryPacker and, given a password, enciphered.
 */
#ifndef QEL_PACK_ARCHIVE_WRITER_H
#define QEL_PACK_ARCHIVE_WRITER_H

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "pack/archive_format.h"
#include "pack/entry_packer.h"

namespace qel {

struct WriterOptions {
    int level = 3;        /* 0 stored, 1 fastest .. 5 smallest */
    bool solid = false;   /* entries share one decoder state */
    std::string password; /* empty: entries are not enciphered */

    WriterOptions() = default;
    WriterOptions(const WriterOptions &) = default;
    WriterOptions &operator=(const WriterOptions &) = default;
    ~WriterOptions() { Wipe(); }
    /* Overwrites the password's characters and empties it. */
    void Wipe();
};

/* What an entry is, apart from its data. */
struct EntryInfo {
    std::string name;        /* code page 437, backslashes, at most MaxNameSize */
    uint32_t fileTime = 0;   /* DOS date and time */
    uint32_t attributes = 0; /* DOS attribute bits */
};

/* Writing failed or the archive would not be readable; what() says why. */
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* Archive positions are signed 32-bit values for readers. */
constexpr uint64_t MaxArchiveSize = 0x7FFFFFFF;
/* Readers count an entry's output in a signed 32-bit value. */
constexpr uint64_t MaxEntrySize = 0x7FFFFFFF;

class ArchiveWriter {
public:
    /* Writes to out, which the caller opened for binary writing and closes. */
    ArchiveWriter(std::FILE *out, WriterOptions options);

    /* The marker and the main header; comment may be empty.
       Throws WriteError when the comment is too long or writing fails. */
    void Begin(const Bytes &comment);

    /* A folder entry (also for empty folders). */
    void AddDirectory(const EntryInfo &info);

    /* A file entry with its data. Throws WriteError. */
    void AddFile(const EntryInfo &info, const Bytes &data);

    /* Bytes written so far. */
    uint64_t Size() const { return size; }

private:
    void WriteEntry(FileHeaderFields &fields, Bytes &packed);
    void Write(const Bytes &bytes);

    std::FILE *out;
    WriterOptions options;
    EntryPacker packer;
    uint64_t size = 0;
};

} // namespace qel

#endif
